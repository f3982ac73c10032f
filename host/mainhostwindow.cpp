#include "host/mainhostwindow.h"

#include "host/anchoring.h"
#include "host/appdelegate.h"
#include "host/application.h"
#include "host/hostservices.h"

#include <QFont>
#include <QKeyEvent>
#include <QPixmapCache>
#include <QSurfaceFormat>

namespace baylo::host {

MainHostWindow::MainHostWindow()
{
    // An alpha channel must be asked for before the native window exists, or transparency is lost.
    QSurfaceFormat format = this->format();
    format.setAlphaBufferSize(8);
    setFormat(format);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setObjectName(QStringLiteral("mainHostWindow"));

    // Qt keeps the fonts its text used in a cache that it trims on a timer, every 10 s at first and then
    // every 5 minutes for good, and the pixmaps it drew in another, flushed 30 s after they came: a
    // hidden window would wake the program for nothing. Once the window has been hidden a while both
    // caches go, and with them their timers; whatever is drawn later loads what it needs.
    m_fontRelease.setSingleShot(true);
    m_fontRelease.setInterval(kFontReleaseDelay);
    connect(&m_fontRelease, &QTimer::timeout, this, [this] {
        if (isVisible())
            return;
        QFont::cleanup();
        QPixmapCache::clear();
        ++m_fontReleases;
    });
    // Bound to the timer: the window's base emits this once more while it is destroyed, after the timer is gone.
    connect(this, &QWindow::visibleChanged, &m_fontRelease, [this](bool visible) {
        if (visible)
            m_fontRelease.stop();
        else
            m_fontRelease.start();
    });
}

MainHostWindow::~MainHostWindow()
{
    // The services point at this window; the app library must not reach it afterwards.
    unregisterPlatformServices(this);
}

void MainHostWindow::setWantedSizes(std::optional<QSize> size, std::optional<QSize> minimum)
{
    if (minimum) {
        m_wantedMinimum = *minimum;
        setMinimumSize(*minimum);
    }
    if (size) {
        m_wantedSize = *size;
        resize(*size);
    }
}

void MainHostWindow::fitInto(const QRect& visibleFrame)
{
    const QSize wanted = m_wantedSize.isValid() ? m_wantedSize : size();
    const FittedSize fitted = fitWindowSize(QSizeF(wanted), QSizeF(m_wantedMinimum), QRectF(visibleFrame));
    const QSize size = fitted.size.toSize();
    // The least size first: it would hold a shrinking window at the old one.
    setMinimumSize(fitted.minimum.toSize());
    if (this->size() != size)
        resize(size);
}

void MainHostWindow::startServices()
{
    if (m_started)
        return;
    m_started = true;
    registerPlatformServices(this);
    hide();
    // Hidden from the start (a tray takes the program), start-up's text is laid out all the same.
    m_fontRelease.start();
}

bool MainHostWindow::event(QEvent* e)
{
    // The keyboard's way to the status menu, whose item a keyboard may not reach on every desktop.
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const bool menuKey =
            key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        auto* delegate = qobject_cast<AppDelegate*>(applicationDelegate());
        if (menuKey && delegate) {
            delegate->openStatusMenu(mapToGlobal(QPoint(16, 16)));
            return true;
        }
    }
    if (e->type() == QEvent::Close && m_preventClose) {
        e->ignore();
        emit closeRequested();
        return true;
    }
    return QQuickView::event(e);
}

} // namespace baylo::host

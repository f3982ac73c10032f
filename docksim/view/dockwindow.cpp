/*
 * Draws the Dock in one window whose mask is cut to the panel and its tiles. A change from the
 * state watch rebuilds the tile widgets in applyState, and relayout then computes the window's
 * place and the slide's starting point. Pointer events, the reveal timer and the slide animation
 * change only m_pointer and m_hidden. Every such change ends in refresh, which turns both into
 * m_frame, moves the tiles and sets the mask. Painting and tool tips read m_frame, so it has to be
 * current before either runs.
 */
#include "docksim/view/dockwindow.h"

#include "docksim/view/tileicon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>

#include <cmath>

namespace docksim {

namespace {

const QColor panelColour(236, 236, 240);
const QColor panelEdge(0, 0, 0, 70);
const QColor dotColour(40, 40, 44);
const QColor dividerColour(150, 150, 158);
// The slide's length at autohide-time-modifier 1.
constexpr int slideMs = 500;

QString sectionText(const ViewTile& t)
{
    return QStringLiteral("section ") + (t.section.isEmpty() ? QStringLiteral("apps") : t.section);
}

// An app says whether it runs; the other tiles what they are.
QString kindText(const ViewTile& t)
{
    switch (t.kind) {
    case TileKind::File:
        return QStringLiteral("file");
    case TileKind::Folder:
        return (t.asFolder ? QStringLiteral("folder shown as a folder") : QStringLiteral("folder shown as a stack")) +
               (t.view.isEmpty() ? QString() : QStringLiteral(", view ") + t.view);
    case TileKind::Url:
        return QStringLiteral("link") + (t.url.isEmpty() ? QString() : QStringLiteral(" to ") + t.url);
    default:
        return t.running ? QStringLiteral("running") : QStringLiteral("not running");
    }
}

// Qt calls this with the class names of an object, from the most derived upwards, until a factory
// answers. The names must match the meta-object's, namespace included, since the casts rely on
// them; nullptr leaves other classes to Qt.
QAccessibleInterface* dockAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("docksim::DockTile"))
        return new QAccessibleWidget(static_cast<DockTile*>(object), static_cast<DockTile*>(object)->accessibleRole());
    if (className == QLatin1String("docksim::DockWindow"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::List);
    return nullptr;
}

QRect pixelRect(const QRectF& r)
{
    const int left = qRound(r.left());
    const int top = qRound(r.top());
    return {left, top, qRound(r.right()) - left, qRound(r.bottom()) - top};
}

// Gives both the outline painted and the one in the mask. The half pixel taken off each side keeps
// a pen of width 1 inside the panel.
QPainterPath panelPath(const QRectF& panel)
{
    const double radius = std::min(panel.width(), panel.height()) * 0.28;
    QPainterPath path;
    path.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return path;
}

} // namespace

DockTile::DockTile(const ViewTile& tile, ItemKind kind, int index, QWidget* parent)
    : QWidget(parent)
    , m_tile(tile)
    , m_kind(kind)
{
    // The window finds the tile under the pointer itself, across tiles that grow and move.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("dockTile%1").arg(index));
    switch (kind) {
    case ItemKind::App: {
        const QString name = !tile.label.isEmpty()    ? tile.label
                             : !tile.bundle.isEmpty() ? tile.bundle
                                                      : QStringLiteral("Unnamed item");
        setAccessibleName(name);
        // The tile never gets mouse events, so DockWindow::event reads this text and shows it.
        // Spacers and dividers set none, which hides the tip over them.
        setToolTip(name);
        setAccessibleDescription(sectionText(tile) + QStringLiteral("; ") + kindText(tile));
        // Folders and links are drawn by paintTileIcon without an icon, so no theme lookup is made
        // for them.
        if (tile.kind == TileKind::App || tile.kind == TileKind::File)
            m_icon = themeIcon(tile);
        break;
    }
    case ItemKind::Spacer:
    case ItemKind::SmallSpacer:
    case ItemKind::FlexSpacer:
        setAccessibleName(kind == ItemKind::Spacer        ? QStringLiteral("Spacer")
                          : kind == ItemKind::SmallSpacer ? QStringLiteral("Small spacer")
                                                          : QStringLiteral("Flex spacer"));
        setAccessibleDescription(sectionText(tile) + QStringLiteral("; spacer"));
        break;
    case ItemKind::Divider:
        setAccessibleName(QStringLiteral("Divider"));
        setAccessibleDescription(QStringLiteral("divider"));
        break;
    }
}

// Read by dockAccessible when an interface is made. The window has the role List, so the tiles
// with pictures are its items.
QAccessible::Role DockTile::accessibleRole() const
{
    switch (m_kind) {
    case ItemKind::App:
        return QAccessible::ListItem;
    case ItemKind::Spacer:
    case ItemKind::SmallSpacer:
    case ItemKind::FlexSpacer:
        return QAccessible::Whitespace;
    case ItemKind::Divider:
        return QAccessible::Separator;
    }
    return QAccessible::ListItem;
}

// An empty region for spacers and dividers: they add nothing to the window's mask and show only
// where the panel is.
QRegion DockTile::shape() const
{
    if (m_kind != ItemKind::App)
        return {};
    // Rounding can make a tile uneven: a square of 48.6 at (10.4, 5.6) becomes 49 by 48, and the
    // region is made for 48.
    const int size = std::min(width(), height());
    // The size is enough of a key because m_tile and m_icon stay as the constructor set them.
    auto it = m_shapes.find(size);
    if (it == m_shapes.end())
        it = m_shapes.insert(size, tileIconShape(size, m_tile, m_icon));
    return *it;
}

void DockTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_kind == ItemKind::App) {
        paintTileIcon(painter, rect(), m_tile, m_icon);
    } else if (m_kind == ItemKind::Divider) {
        // The line follows the longer side of the place and leaves 12% free at each end: with a
        // height of 50 it runs from 6 to 44. Spacers reach neither branch and stay blank.
        painter.setPen(QPen(dividerColour, 1));
        const QRectF r = QRectF(rect()).adjusted(0, height() * 0.12, 0, -height() * 0.12);
        if (width() > height())
            painter.drawLine(QPointF(width() * 0.12, height() / 2.0), QPointF(width() * 0.88, height() / 2.0));
        else
            painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    }
}

DockWindow::DockWindow(const QString& stateFile, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_watch(stateFile)
{
    // A static initialiser runs once per process, so further windows don't install the factory
    // again.
    static const bool accessible = [] {
        QAccessible::installFactory(dockAccessible);
        return true;
    }();
    (void)accessible;
    setObjectName(QStringLiteral("dock"));
    setWindowTitle(QStringLiteral("Dock"));
    setAccessibleName(QStringLiteral("Dock"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, moves arrive only while a button is pressed, and magnification could not
    // follow the pointer.
    setMouseTracking(true);
    // Pixels inside the mask that nothing paints, such as those around a magnified icon, show this
    // background, so it has the panel's colour.
    QPalette p = palette();
    p.setColor(QPalette::Window, panelColour);
    setPalette(p);

    m_reveal.setSingleShot(true);
    // The Dock may have been stopped during the delay, so this is asked again when the timer
    // fires.
    connect(&m_reveal, &QTimer::timeout, this, [this] {
        if (!frozen())
            slideTo(0);
    });
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hidden = v.toDouble();
        refresh();
    });
    connect(&m_watch, &StateWatch::stateChanged, this, &DockWindow::applyState);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, &DockWindow::relayout);
    // The watch read the file in its own constructor, before the signal was connected, so the
    // first state is fetched by hand.
    applyState();
}

void DockWindow::applyState()
{
    m_state = m_watch.state();
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // A waiting reveal or a running slide belongs to the old state and would overwrite the
    // m_hidden that relayout chooses.
    m_reveal.stop();
    m_slide.stop();
    if (!m_state) {
        hide();
        showCorners();
        emit dockChanged(false);
        return;
    }
    const QList<DockItem> items = dockItems(*m_state);
    // One tile per item in the same order: refresh pairs m_tiles[i] with m_frame.items[i].
    for (int i = 0; i < items.size(); ++i) {
        // A divider has no tile in the state (index -1) and gets an empty one.
        const ViewTile tile = items[i].tile >= 0 ? m_state->tiles[items[i].tile] : ViewTile();
        auto* t = new DockTile(tile, items[i].kind, i, this);
        // Children added to a window already visible stay hidden until shown.
        t->show();
        m_tiles.push_back(t);
    }
    // Place and mask are set before show(), so the window doesn't first appear elsewhere or
    // unmasked.
    relayout();
    show();
    showCorners();
    emit dockChanged(true);
}

void DockWindow::showCorners()
{
    static const char* names[] = {"Top-left", "Top-right", "Bottom-left", "Bottom-right"};
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1440, 900);
    for (std::size_t i = 0; i < m_corners.size(); ++i) {
        // With no Dock running or no action for the corner, a mark made earlier is hidden and kept
        // for later use.
        const QString action = m_state ? cornerActionName(m_state->settings.corners[i]) : QString();
        if (action.isEmpty()) {
            if (m_corners[i])
                m_corners[i]->hide();
            continue;
        }
        if (!m_corners[i]) {
            // A window of its own in the screen's corner, as small as its text, never taking focus.
            auto* mark = new QLabel;
            mark->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                 Qt::WindowDoesNotAcceptFocus);
            mark->setAttribute(Qt::WA_ShowWithoutActivating);
            mark->setObjectName(QStringLiteral("hotCorner%1").arg(i));
            mark->setStyleSheet(QStringLiteral("QLabel { background: #cc2b2b2b; color: white; padding: 2px 6px; "
                                               "font-size: 10px; }"));
            // The mark has no parent to delete it, so its life is tied to this window here.
            connect(this, &QObject::destroyed, mark, &QObject::deleteLater);
            m_corners[i] = mark;
        }
        auto* mark = static_cast<QLabel*>(m_corners[i]);
        mark->setText(action);
        mark->setAccessibleName(QStringLiteral("%1 hot corner: %2").arg(QLatin1String(names[i]), action));
        mark->adjustSize();
        // Even indexes are on the left, the first two at the top. QRect::right() is the last
        // column inside, hence the + 1: on a screen from 0 to 1439 a mark 40 wide starts at 1400.
        // The width is valid only after adjustSize().
        const int x = i % 2 == 0 ? area.left() : area.right() - mark->width() + 1;
        const int y = i < 2 ? area.top() : area.bottom() - mark->height() + 1;
        mark->move(x, y);
        mark->show();
    }
}

void DockWindow::relayout()
{
    if (!m_state)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_layout = DockLayout(dockItems(*m_state), m_state->settings, screen ? screen->geometry() : QRect(0, 0, 1440, 900));
    // Comes before refresh(), which clips the mask to the window's new rect().
    setGeometry(m_layout.window());
    // A Dock that auto-hides starts away unless the pointer is already over it.
    m_hidden = m_state->settings.autohide && !underMouse() ? 1 : 0;
    // A position kept from an earlier state would go on magnifying, as mouse moves no longer
    // update it.
    if (!m_state->settings.magnification)
        m_pointer.reset();
    refresh();
}

void DockWindow::refresh()
{
    if (!m_state)
        return;
    m_frame = m_layout.frame(m_pointer, m_hidden);
    QRegion shape;
    // Fully slid away, panel and tiles leave the mask, so that the pointer reaches the windows
    // below everywhere but on the edge strip.
    if (m_hidden < 1)
        shape += QRegion(panelPath(m_frame.panel).toFillPolygon().toPolygon());
    for (int i = 0; i < m_tiles.size() && i < m_frame.items.size(); ++i) {
        const QRect r = pixelRect(m_frame.items[i]);
        // The size has to be set first, since shape() below works from it.
        m_tiles[i]->setGeometry(r);
        // Magnified tiles reach out of the panel: there the window is only what they draw.
        if (m_hidden < 1)
            shape += m_tiles[i]->shape().translated(r.topLeft());
    }
    // The screen edge under an auto-hiding Dock: the pointer there brings it back, or keeps it.
    if (m_state->settings.autohide)
        shape += m_frame.edgeStrip;
    shape &= rect();
    // An empty mask would show the whole window.
    if (shape.isEmpty())
        shape = m_frame.edgeStrip;
    // This runs for each mouse move and slide step; an unchanged mask is not set again.
    if (shape != mask())
        setMask(shape);
    update();
}

void DockWindow::slideTo(double target)
{
    if (!m_state)
        return;
    m_slide.stop();
    // The time shrinks with the way left: modifier 0.5 and a Dock 0.4 hidden going to 0 give 500 *
    // 0.5 * 0.4 = 100 ms.
    const int ms = int(std::lround(slideMs * m_state->settings.autohideTimeModifier * std::abs(target - m_hidden)));
    // With modifier 0, or already at the target, there is nothing to animate and the Dock jumps
    // there.
    if (ms <= 0) {
        m_hidden = target;
        refresh();
        return;
    }
    // Starting from the present position lets a slide turn round halfway without a jump.
    m_slide.setStartValue(m_hidden);
    m_slide.setEndValue(target);
    m_slide.setDuration(ms);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    m_slide.start();
}

bool DockWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int i = DockLayout::itemAt(m_frame, help->pos());
        // The rectangle makes Qt drop the tip once the pointer leaves that tile.
        if (i >= 0 && i < m_tiles.size() && !m_tiles[i]->toolTip().isEmpty())
            QToolTip::showText(help->globalPos(), m_tiles[i]->toolTip(), this, pixelRect(m_frame.items[i]));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Runs before the child tiles paint, so panel and dots lie under the icons.
void DockWindow::paintEvent(QPaintEvent*)
{
    if (!m_state)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_state->settings.autohide)
        painter.fillRect(m_frame.edgeStrip, panelEdge);
    painter.setPen(QPen(panelEdge, 1));
    painter.setBrush(panelColour);
    painter.drawPath(panelPath(m_frame.panel));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour);
    for (const QRectF& dot : m_frame.dots)
        if (!dot.isEmpty())
            painter.drawEllipse(dot);
}

void DockWindow::mouseMoveEvent(QMouseEvent* event)
{
    // While the Dock is stopped the last picture stays as it is; enter and leave are ignored in
    // the same way.
    if (!m_state || frozen() || !m_state->settings.magnification)
        return;
    m_pointer = event->position();
    refresh();
}

void DockWindow::enterEvent(QEnterEvent* event)
{
    if (!m_state || frozen())
        return;
    if (m_state->settings.magnification)
        m_pointer = event->position();
    // The delay is in seconds: 0.2 starts a timer of 200 ms. A slide away that is still running
    // goes on until the timer fires.
    if (m_state->settings.autohide && m_hidden > 0)
        m_reveal.start(int(std::lround(m_state->settings.autohideDelay * 1000)));
    refresh();
}

void DockWindow::leaveEvent(QEvent*)
{
    if (!m_state || frozen())
        return;
    // A pointer that only brushes the edge and leaves before the delay is over doesn't bring the
    // Dock back.
    m_reveal.stop();
    m_pointer.reset();
    if (m_state->settings.autohide)
        slideTo(1);
    // Shrinks magnified tiles at once; without auto-hide nothing else would redraw them.
    refresh();
}

} // namespace docksim

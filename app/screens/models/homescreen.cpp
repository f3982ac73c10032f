#include "app/screens/models/homescreen.h"

#include "engine/services.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace baylo {

namespace {

const QString kAboutResource = QStringLiteral(":/Baylo/about/README.md");

// An unsaved About page means nothing can be opened; the caller reports that like a failed start.
QUrl writeAboutPage()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    QFile source(kAboutResource);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QString path = dir + QStringLiteral("/About Baylo.md");
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0 || !out.commit())
        return {};
    return QUrl::fromLocalFile(path);
}

} // namespace

HomeScreen::HomeScreen(QObject* parent)
    : QObject(parent), m_dialogs(new DialogHost(this)), m_state(new HomeState(this))
{
    m_state->setDialogs(m_dialogs);
}

HomeScreen::~HomeScreen()
{
    // The state goes first, so that no operation it runs can reach the dialogs while they go.
    delete m_state;
}

void HomeScreen::closeWindow()
{
    if (const auto window = engine::Services::instance().windowManager())
        window->close();
}

void HomeScreen::minimizeWindow()
{
    if (const auto window = engine::Services::instance().windowManager())
        window->minimize();
}

void HomeScreen::startDragging()
{
    if (const auto window = engine::Services::instance().windowManager())
        window->startDragging();
}

void HomeScreen::openMakerSite() { openMakerLink(m_state); }

QString openerProgram()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

QUrl makerAddress()
{
    const QString configured = QStringLiteral(BAYLO_MAKER_URL);
    if (!configured.isEmpty())
        return QUrl(configured);
    return writeAboutPage();
}

QCoro::Task<> openMakerLink(QPointer<HomeState> state)
{
    const QUrl address = makerAddress();
    bool started = false;
    if (address.isValid()) {
        // Started directly: the address is one argument and never passes through a shell.
        QProcess proc;
        proc.setProgram(openerProgram());
        proc.setArguments({address.toString(QUrl::FullyEncoded)});
        proc.setStandardInputFile(QProcess::nullDevice());
        proc.start();
        // A program that cannot start leaves "Starting" without ever sending started(), so follow
        // the state rather than wait for that signal.
        while (proc.state() == QProcess::Starting)
            co_await qCoro(&proc, &QProcess::stateChanged);
        started = proc.error() != QProcess::FailedToStart;
        while (proc.state() != QProcess::NotRunning)
            co_await qCoro(&proc, &QProcess::stateChanged);
    }
    if (!started && state)
        state->showToast(QStringLiteral("Could not open website"), true);
}

} // namespace baylo

#include "app/screens/models/homescreen.h"

#include "app/runner/runner.h"
#include "engine/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace baylo {

namespace {

const QString kAboutResource = QStringLiteral(":/Baylo/about/README.md");

// An unsaved About page means nothing can be opened; the caller reports that like a failed start.
QUrl writeAboutPage()
{
    const auto locations = engine::Services::instance().fileLocations();
    const QString dir = locations ? locations->applicationCacheDirectory() : QString();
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
    : QObject(parent)
    , m_dialogs(new DialogHost(this))
    , m_state(new HomeState(this))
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

void HomeScreen::quit() { QCoreApplication::quit(); }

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
        // The address is one argument and never passes through a shell.
        auto run = runProcess(openerProgram(), {address.toString(QUrl::FullyEncoded)});
        const ProcessOutcome outcome = co_await run;
        started = outcome.started;
    }
    if (!started && state)
        state->showToast(QStringLiteral("Could not open website"), true);
}

} // namespace baylo

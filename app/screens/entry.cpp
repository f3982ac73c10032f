/*
 * Starts the app on the engine's services: fixes the locale, warns about absent services, prepares
 * the window if there is a window manager, and last hands the root QML document to the surface.
 * Without a surface, or when runApp() returns false, a critical line is logged and appMain() still
 * finishes normally. The embedded QML documents are listed here too, independently of start-up.
 */
#include "app/screens/entry.h"

#include "app/screens/logging.h"
#include "engine/services.h"

#include <QDirIterator>
#include <QLocale>

namespace baylo {

Q_LOGGING_CATEGORY(lcScreens, "baylo.screens")
Q_LOGGING_CATEGORY(lcRules, "baylo.rules")

namespace {

const QString kModuleDir = QStringLiteral(":/Baylo");

engine::WindowOptions windowOptions()
{
    engine::WindowOptions o;
    o.titleBarStyle = engine::TitleBarStyle::Hidden;
    o.windowButtonVisibility = false;
    o.size = QSize(400, 860);
    o.center = true;
    o.minimumSize = QSize(380, 760);
    // Alpha 0 makes the window background fully transparent.
    o.backgroundArgb = 0x00000000;
    o.skipTaskbar = true;
    o.title = QStringLiteral("Baylo");
    return o;
}

void reportMissing(const char* service)
{
    qCWarning(lcScreens).noquote() << QStringLiteral("Baylo plug-in %1 is not registered").arg(QLatin1String(service));
}

// The two services the app library needs before anything else: a missing one is reported to the developer
// and start-up goes on without it.
void checkEarlyServices()
{
    const auto& services = engine::Services::instance();
    if (!services.fileLocations())
        reportMissing("file_locations");
    if (!services.preferences())
        reportMissing("key_value_preferences");
}

// Takes the shared pointer by value: the caller drops the task, so the coroutine's own copy must
// keep the window manager alive across both waits.
QCoro::Task<> guardClose(std::shared_ptr<engine::WindowManager> window)
{
    auto skip = window->setSkipTaskbar(true);
    co_await skip;
    auto prevent = window->setPreventClose(true);
    co_await prevent;
}

} // namespace

QUrl appRootUrl() { return QUrl(QStringLiteral("qrc:/Baylo/App.qml")); }

QList<QUrl> appQmlDocuments()
{
    QList<QUrl> urls;
    QDirIterator it(kModuleDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    // The iterator yields paths such as ":/Baylo/App.qml"; putting "qrc" in front gives
    // "qrc:/Baylo/App.qml", the form appRootUrl() uses.
    while (it.hasNext())
        urls.append(QUrl(QStringLiteral("qrc") + it.next()));
    // QDirIterator promises no order, so sorting keeps the list the same from run to run.
    std::sort(urls.begin(), urls.end(), [](const QUrl& a, const QUrl& b) { return a.toString() < b.toString(); });
    return urls;
}

QCoro::Task<> appMain()
{
    // Set before anything else, since default-constructed QLocale objects take the default in
    // force when they are made.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    checkEarlyServices();
    const auto window = engine::Services::instance().windowManager();
    if (window) {
        auto initialised = window->ensureInitialized();
        co_await initialised;
        // The close guard is started, not awaited: the UI may start while it is still in flight.
        auto ready = window->waitUntilReadyToShow(windowOptions(), [window] { guardClose(window); });
        co_await ready;
    } else {
        reportMissing("window_management");
    }

    const auto surface = engine::Services::instance().surface();
    if (!surface || !surface->runApp(appRootUrl()))
        qCCritical(lcScreens).noquote() << QStringLiteral("Baylo could not start its UI from ") +
                                               appRootUrl().toString();
}

} // namespace baylo

#include "app/cli/commandline.h"
#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"
#include "app/screens/entry.h"
#include "engine/services.h"
#include "host/appdelegate.h"
#include "host/application.h"
#include "host/benchprobe.h"
#include "host/benchwork.h"
#include "host/hostservices.h"
#include "host/logging.h"
#include "host/mainhostwindow.h"
#include "host/outsideevents.h"
#include "host/renderer.h"
#include "host/selftest.h"
#include "host/singleinstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

int selfTest()
{
    const QList<QUrl> documents = baylo::appQmlDocuments();
    if (documents.isEmpty()) {
        std::fprintf(stderr, "self-test: the app library has no QML documents\n");
        return 1;
    }
    const int failed = baylo::loadQmlDocuments(documents);
    std::printf("self-test: %lld documents, %d failed\n", static_cast<long long>(documents.size()), failed);
    return failed == 0 ? 0 : 1;
}

// Start-up's Dock work ends with the first sync's summary line. A summary that the log file brought
// back from an earlier run comes before any sync header of this one and does not count.
void markStartedAfterFirstSync(baylo::host::BenchProbe& probe)
{
    QObject::connect(baylo::ActivityLog::notifier(), &baylo::LogSignals::changed, &probe,
                     [&probe, synced = false]() mutable {
                         const QStringList& lines = baylo::ActivityLog::lines();
                         if (lines.isEmpty())
                             return;
                         if (lines.last().contains(QStringLiteral("════ SYNC ════")))
                             synced = true;
                         else if (synced && lines.last().contains(QLatin1String("]   mode:")))
                             probe.markStarted();
                     });
}

// One sync of the state the window shows, as the program runs it.
QCoro::Task<bool> syncWindowState(const baylo::host::MainHostWindow& window)
{
    baylo::DockController* dock = baylo::host::findDock(window);
    if (!dock)
        co_return false;
    auto sync = dock->sync();
    co_await sync;
    co_return true;
}

QCoro::Task<bool> readDockSeriallyForBench()
{
    auto reads = baylo::host::readDockSerially();
    co_await reads;
    co_return true;
}

void nameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Baylo"));
    QCoreApplication::setOrganizationName(QStringLiteral("Baylo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BAYLO_VERSION));
}

// A command in a terminal: no display, no QML, no tray; the core operations only. The mode is stored where
// the window stores it, and a running window is told what happens.
int commandLine(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    nameTheApplication();
    using namespace baylo;
    engine::Services::instance().setPreferences(std::make_shared<host::SettingsPreferences>());
    const QString runtimeDir = host::privateRuntimeDir();
    host::WindowLink window(runtimeDir.isEmpty() ? QString() : runtimeDir + QStringLiteral("/baylo.sock"));
    cli::Options options;
    options.version = QCoreApplication::applicationVersion();
    options.operationLockFile = runtimeDir.isEmpty() ? QString() : runtimeDir + QStringLiteral("/dock-operation.lock");
    options.window = &window;
    return cli::exec(QCoreApplication::arguments().mid(1), options);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (baylo::cli::isCommandLine(arguments))
        return commandLine(argc, argv);

    QApplication app(argc, argv);
    nameTheApplication();

    if (QApplication::arguments().contains(QStringLiteral("--self-test")))
        return selfTest();

    using namespace baylo::host;
    QString problem;
    const QString runtimeDir = privateRuntimeDir(&problem);
    if (runtimeDir.isEmpty())
        qCWarning(lcHost).noquote() << problem + QStringLiteral("; other launches of Baylo are not detected");
    SingleInstance instance(runtimeDir);
    if (instance.notifyRunningInstance())
        return 0;

    AppDelegate delegate;
    setApplicationDelegate(&delegate);

    chooseSceneRenderer();
    MainHostWindow window;
    const auto probe = BenchProbe::fromEnvironment();
    if (probe) {
        probe->watch(&window);
        markStartedAfterFirstSync(*probe);
        probe->setSyncWork([&window] { return syncWindowState(window); }, [] { return readDockSeriallyForBench(); });
    }
    window.startEngine();
    delegate.applicationDidFinishLaunching();
    if (!instance.listen([&delegate] { (void)delegate.applicationShouldHandleReopen(); }, outsideEventsToApp()))
        qCWarning(lcHost, "cannot watch for other launches");

    // The engine runs the app library once the window, its plug-ins and the channel are in place.
    QTimer::singleShot(0, &window, [] { baylo::appMain(); });
    const int status = QApplication::exec();
    setApplicationDelegate(nullptr);
    return status;
}

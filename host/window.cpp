/*
 * Runs the windowed program from the application object to the exit status. The order of steps
 * carries the rules: the operation lock file is set and the single-instance check made before any
 * window exists, so a second launch returns 0 early. Services start before later launches are
 * listened for, and the app library starts from the event loop.
 */
#include "host/window.h"

#include "app/dock/dockchoice.h"
#include "app/screens/entry.h"
#include "engine/services.h"
#include "host/appdelegate.h"
#include "host/application.h"
#include "host/launcher.h"
#include "host/logging.h"
#include "host/mainhostwindow.h"
#include "host/outsideevents.h"
#include "host/renderer.h"
#include "host/singleinstance.h"

#include <QApplication>
#include <QTimer>

namespace baylo::host {

int runWindow(int argc, char** argv, WindowExtras* extras)
{
    QApplication app(argc, argv);
    nameTheApplication();
    if (extras) {
        // The optional is tested, not its number: a status of 0 ends the program here too.
        if (const std::optional<int> status = extras->beforeWindow())
            return *status;
    }

    QString problem;
    const QString runtimeDir = privateRuntimeDir(&problem);
    if (runtimeDir.isEmpty())
        qCWarning(lcHost).noquote() << problem + QStringLiteral("; other launches of Baylo are not detected");
    engine::Services::instance().setOperationLockFile(operationLockFile(runtimeDir));
    SingleInstance instance(runtimeDir);
    if (instance.notifyRunningInstance())
        return 0;

    // After the single-instance check: a second launch only wakes the first and asks nothing of the session.
    setChosenDock(chooseDock());
    AppDelegate delegate;
    setApplicationDelegate(&delegate);

    chooseSceneRenderer();
    MainHostWindow window;
    if (extras)
        extras->windowCreated(window);
    window.startServices();
    delegate.applicationDidFinishLaunching();
    if (!instance.listen([&delegate] { (void)delegate.applicationShouldHandleReopen(); }, outsideEventsToApp()))
        qCWarning(lcHost, "cannot watch for other launches");

    // The app library starts once the window and its services are in place.
    QTimer::singleShot(0, &window, [] { baylo::appMain(); });
    const int status = QApplication::exec();
    if (extras)
        extras->finished();
    // The delegate is a local object, so the application has to let go of it before this function
    // returns.
    setApplicationDelegate(nullptr);
    return status;
}

} // namespace baylo::host

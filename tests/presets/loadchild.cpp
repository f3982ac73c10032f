// One preset load in a process of its own, so that a test can kill it halfway as a user or the system
// would kill Baylo. Arguments: the preset's id, the log file, the preset's tweaks. HOME is the test's.

#include "app/dock/dockcontroller.h"
#include "app/dock/operationgate.h"
#include "app/presets/presetlibrary.h"
#include "app/runner/log.h"
#include "engine/services.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/scripteddialogs.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    baylo::ActivityLog::setFilePath(args[2]);
    baylo::engine::Services::instance().setPreferences(std::make_shared<baylo::test::FakePreferences>());
    baylo::test::ScriptedDialogs dialogs;
    dialogs.confirmAnswers = {true};
    baylo::OperationGate gate;
    baylo::DockController dock(gate);
    baylo::PresetLibrary library(dock);
    library.setDialogs(&dialogs);
    const baylo::Preset preset(args[1], QStringLiteral("Child"), QStringLiteral("2024-05-01T09:00:00.000"), 1,
                               baylo::Tweaks::parse(args[3].toStdString()));
    QCoro::waitFor(library.load(preset));
    return 0;
}

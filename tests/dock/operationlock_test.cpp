// One Dock operation at a time across every Baylo of a user.

#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"
#include "app/storage/filelock.h"
#include "tests/support/async.h"
#include "tests/support/helpers.h"
#include "tests/support/temphome.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace baylo;
using baylo::test::await;

// The window's operations refuse, with their message, while a command in a terminal holds the Dock: nothing runs.
TEST(OperationLock, TheWindowRefusesWhileAnotherBayloHoldsTheDock)
{
    baylo::test::TempHome home;
    QTemporaryDir dir;
    const QString file = dir.filePath("dock-operation.lock");
    // Stands in for the other Baylo: a separate FileLock on the same path, taken before the gate
    // tries it.
    FileLock terminal(file);
    ASSERT_EQ(terminal.tryAcquire(), FileLock::Status::Held);

    OperationGate gate;
    DockController dock(gate);
    // The gate must use the same file as `terminal`, or the two would never compete.
    gate.lock().setPath(file);
    const struct {
        const char* name;
        std::function<Outcome()> run;
    } operations[] = {
        {"Minimal", [&] { return await(dock.switchToMinimal()); }},
        {"spacer", [&] { return await(dock.addSpacer()); }},
        {"reset", [&] { return await(dock.resetToFactory()); }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        // Emptied on each round, so the check for no log lines below concerns this operation
        // alone.
        ActivityLog::resetMemory();
        const Outcome refused = op.run();
        EXPECT_EQ(refused.message, "Busy — another Baylo is changing the Dock");
        EXPECT_TRUE(refused.failed());
        // A refused operation must not leave the gate marked as taken, or the next one would be
        // refused for the wrong reason.
        EXPECT_FALSE(gate.busy());
        EXPECT_TRUE(ActivityLog::lines().isEmpty()) << ActivityLog::lines().join('\n').toStdString();
    }

    terminal.release();
    // enter() returns a value only when it refuses, so an empty result means the gate now holds
    // the file too.
    EXPECT_FALSE(gate.enter().has_value());
    EXPECT_EQ(terminal.tryAcquire(), FileLock::Status::Busy) << "the window holds it now";
    gate.leave();
    // Shows that leave() gives up the file lock as well as the gate.
    EXPECT_EQ(terminal.tryAcquire(), FileLock::Status::Held);
    terminal.release();
}

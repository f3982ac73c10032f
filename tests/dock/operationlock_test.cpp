// One Dock operation at a time across every Baylo of a user.

#include "app/dock/dockcontroller.h"
#include "app/dock/operationlock.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/helpers.h"
#include "tests/support/temphome.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;

TEST(OperationLock, OneHolderAtATimeAndCountedWithin)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dock-operation.lock");
    OperationLock window;
    OperationLock terminal;
    window.setFile(file);
    terminal.setFile(file);

    ASSERT_TRUE(window.tryAcquire());
    EXPECT_TRUE(window.tryAcquire()) << "an operation inside this process's own hold goes on";
    EXPECT_FALSE(terminal.tryAcquire());
    window.release();
    EXPECT_FALSE(terminal.tryAcquire()) << "one hold is still there";
    window.release();
    EXPECT_TRUE(terminal.tryAcquire());
    EXPECT_FALSE(window.held());
    terminal.release();

    OperationLock nowhere; // no folder for runtime files: nobody else is seen
    EXPECT_TRUE(nowhere.tryAcquire());
}

TEST(OperationLock, WaitsForTheOtherHolderOrGivesUp)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dock-operation.lock");
    OperationLock other;
    OperationLock mine;
    other.setFile(file);
    mine.setFile(file);
    ASSERT_TRUE(other.tryAcquire());

    int told = 0;
    EXPECT_FALSE(await(mine.acquire(300ms, [&] { ++told; })));
    EXPECT_EQ(told, 1);

    QTimer::singleShot(200ms, [&] { other.release(); });
    EXPECT_TRUE(await(mine.acquire(5s)));
    EXPECT_TRUE(mine.held());
    mine.release();
}

// The window's operations refuse, with their message, while a command in a terminal holds the Dock: nothing runs.
TEST(OperationLock, TheWindowRefusesWhileAnotherBayloHoldsTheDock)
{
    baylo::test::TempHome home;
    QTemporaryDir dir;
    const QString file = dir.filePath("dock-operation.lock");
    OperationLock terminal;
    terminal.setFile(file);
    ASSERT_TRUE(terminal.tryAcquire());

    OperationGate gate;
    DockController dock(gate);
    gate.lock().setFile(file);
    ActivityLog::resetMemory();
    const Outcome refused = await(dock.switchToMinimal());
    EXPECT_EQ(refused.message, "Busy — another Baylo is changing the Dock");
    EXPECT_TRUE(refused.failed());
    EXPECT_FALSE(gate.busy());
    EXPECT_TRUE(ActivityLog::lines().isEmpty()) << ActivityLog::lines().join('\n').toStdString();

    terminal.release();
    EXPECT_FALSE(gate.enter().has_value());
    EXPECT_FALSE(terminal.tryAcquire()) << "the window holds it now";
    gate.leave();
    EXPECT_TRUE(terminal.tryAcquire());
    terminal.release();
}

// killall and pgrep see the Dock and cfprefsd of the current HOME only, as a Mac shows a user only
// their own; every other name goes to the system's tools.

#include "tests/docksim/docksimtest.h"
#include "tests/support/docksimhome.h"

#include <QFile>
#include <gtest/gtest.h>

using baylo::test::bash;
using baylo::test::BashRun;
using baylo::test::DockSimHome;
using docksim::test::eventually;

namespace {

QString in(const DockSimHome& home, const QString& command) { return "export HOME=" + home.path() + "; " + command; }

} // namespace

TEST(Session, KillallAndPgrepActOnlyOnThisHomesDockAndDaemon)
{
    DockSimHome a;
    DockSimHome b;
    const qint64 dockA = a.waitForDock();
    const qint64 dockB = b.waitForDock();
    ASSERT_NE(dockA, 0);
    ASSERT_NE(dockB, 0);

    EXPECT_EQ(bash(in(a, "pgrep -x -u \"$(id -u)\" Dock")).out, QStringLiteral("%1\n").arg(dockA));
    EXPECT_EQ(bash(in(b, "pgrep -x Dock")).out, QStringLiteral("%1\n").arg(dockB));
    EXPECT_EQ(bash(in(a, "pgrep -x -u 4242 Dock")).exitCode, 1);

    // Freezing one HOME's Dock leaves the other running.
    ASSERT_EQ(bash(in(a, "kill -STOP $(pgrep -x -u \"$(id -u)\" Dock)")).exitCode, 0);
    EXPECT_TRUE(eventually([&] { return DockSimHome::processState(dockA) == 'T'; }));
    EXPECT_NE(DockSimHome::processState(dockB), 'T');
    ASSERT_EQ(bash(in(a, "killall -CONT Dock")).exitCode, 0);
    EXPECT_TRUE(eventually([&] { return DockSimHome::processState(dockA) != 'T'; }));

    ASSERT_EQ(bash(in(a, "killall Dock")).exitCode, 0);
    EXPECT_NE(a.waitForNewDock(dockA), 0);
    EXPECT_EQ(b.dockPid(), dockB);

    // Each Dock has started its HOME's daemon; killall ends only this HOME's (whose Dock starts a
    // new one when it next needs it).
    const QString daemonA = bash(in(a, "pgrep -x cfprefsd")).out;
    const QString daemonB = bash(in(b, "pgrep -x cfprefsd")).out;
    ASSERT_FALSE(daemonA.isEmpty());
    ASSERT_FALSE(daemonB.isEmpty());
    EXPECT_NE(daemonA, daemonB);
    ASSERT_EQ(bash(in(a, "killall cfprefsd")).exitCode, 0);
    EXPECT_TRUE(eventually([&] { return bash(in(a, "pgrep -x cfprefsd")).out != daemonA; }));
    EXPECT_EQ(bash(in(b, "pgrep -x cfprefsd")).out, daemonB);

    // A HOME without a session has nothing to kill.
    const BashRun none = bash("HOME=" + a.file("elsewhere") + " killall Dock");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "No matching processes belonging to you were found\n");
}

TEST(Session, OtherNamesGoToTheSystemTools)
{
    DockSimHome home;
    const QString sleeper = home.file("docksimsleeper");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), sleeper));
    ASSERT_TRUE(QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::ExeOwner));
    const BashRun run = bash(sleeper + " 30 & pid=$!; pgrep -x docksimsleeper | grep -qx $pid && echo found; "
                                       "killall docksimsleeper && echo killed; wait $pid; echo status=$?; "
                                       "killall docksimsleeper");
    EXPECT_EQ(run.out, "found\nkilled\nstatus=143\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("docksimsleeper: no process found")) << run.err.toStdString();
}

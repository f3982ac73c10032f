/*
 * Runs real shell commands through runCommand and compares both the returned CommandResult and the
 * entries left in ActivityLog. In these tests a command leaves a CMD entry when it is called and
 * later an OUT entry, or an ERR entry if it gave no usable result. The counting helpers add one
 * more entry with the number they read. Each test makes a TempHome first, and entries are read by
 * position, so a command added in the middle of a test shifts the indexes after it. Shell and time
 * limit are settings that outlast a single call, so a test that changes one must put it back.
 */
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/storage/text.h"
#include "tests/support/async.h"
#include "tests/support/helpers.h"
#include "tests/support/temphome.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;

namespace {

// Points runCommand at another shell for one test.
class ScopedShell {
public:
    explicit ScopedShell(const QString& program) { setCommandShell(program); }
    ~ScopedShell() { setCommandShell(m_previous); }
    ScopedShell(const ScopedShell&) = delete;
    ScopedShell& operator=(const ScopedShell&) = delete;

private:
    // Initialised before the constructor's body runs, so it holds the shell that was set before
    // the switch.
    QString m_previous = commandShell();
};

// Waits for a signal nothing sends.
QCoro::Task<int> neverEnds()
{
    QObject quiet;
    auto renamed = qCoro(&quiet, &QObject::objectNameChanged);
    co_await renamed;
    co_return 1;
}

// The stamp takes 15 characters: 12 for the time, two brackets and a space. at() needs a valid
// index, so the entry must already have been logged.
QString entry(int i)
{
    // Strip the "[HH:MM:SS.mmm] " stamp.
    return ActivityLog::lines().at(i).mid(15);
}

} // namespace

TEST(Sh, LogsCmdAndOutAndTrimsOutput)
{
    test::TempHome home;
    const CommandResult r = await(runCommand("t", "echo '   word  '"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, "word");
    ASSERT_EQ(ActivityLog::lines().size(), 2);
    EXPECT_EQ(entry(0), "  CMD[t]: echo '   word  '");
    EXPECT_EQ(entry(1), "  OUT[t]: exit=0 | \"word\" | err=\"—\"");
}

// A non-zero exit is still an OUT entry, not an ERR one. The ∅ and — signs stand for empty output
// only in the log; r.out itself stays empty.
TEST(Sh, NonZeroExitWithEmptyOutputs)
{
    test::TempHome home;
    const CommandResult r = await(runCommand("x3", "exit 3"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entry(1), "  OUT[x3]: exit=3 | \"∅\" | err=\"—\"");
}

TEST(Sh, StandardErrorOnlyReachesTheLog)
{
    test::TempHome home;
    const CommandResult r = await(runCommand("e", "echo '  oops  ' >&2"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entry(1), "  OUT[e]: exit=0 | \"∅\" | err=\"oops\"");
}

TEST(Sh, EchoIsCutButOutputIsWhole)
{
    test::TempHome home;
    const QString longLine = "echo " + QString(96, 'a'); // 101 characters
    const QString exact = "echo " + QString(95, 'b');    // 100 characters
    await(runCommand("long", longLine));
    await(runCommand("exact", exact));
    EXPECT_EQ(entry(0), "  CMD[long]: " + longLine.left(100) + "…");
    // All 96 letters come back, so the shortening touches only the logged command: the shell ran
    // the whole line, and its output is not cut.
    EXPECT_EQ(entry(1), "  OUT[long]: exit=0 | \"" + QString(96, 'a') + "\" | err=\"—\"");
    EXPECT_EQ(entry(2), "  CMD[exact]: " + exact);
}

TEST(Sh, MultiLineOutputIsOneEntry)
{
    test::TempHome home;
    // The shell's printf turns \n into newlines and writes "a\nb\n"; trimming drops the last
    // newline and keeps the inner one.
    const CommandResult r = await(runCommand("ml", "printf 'a\\nb\\n'"));
    EXPECT_EQ(r.out, "a\nb");
    EXPECT_EQ(ActivityLog::lines().size(), 2);
    // One entry, one line: the newline inside is shown escaped.
    EXPECT_EQ(entry(1), "  OUT[ml]: exit=0 | \"a\\nb\" | err=\"—\"");
}

TEST(Sh, UndecodableOutputIsAFailureWithAnErrLine)
{
    test::TempHome home;
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. The shell's printf has to understand \x
    // escapes for them to be produced.
    const CommandResult r = await(runCommand("bin", "printf '\\xff\\xfe'"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(ActivityLog::lines().size(), 2);
    EXPECT_TRUE(entry(1).startsWith("  ERR[bin]: ")) << entry(1).toStdString();
}

// Neither way of failing has an OUT line or an exit code; both say what happened.
TEST(Sh, AShellThatCannotStartOrIsKilledIsAFailureWithAnErrLine)
{
    test::TempHome home;
    {
        // Lives only to the end of this block, so the commands below run in the usual shell again.
        ScopedShell missing(home.file("no-such-shell"));
        const CommandResult r = await(runCommand("gone", "echo never"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.out, "");
    }
    // $$ is the shell's own process id: it kills itself after echo has written, so there is output
    // to discard.
    const CommandResult killed = await(runCommand("sig", "echo before; kill -KILL $$"));
    EXPECT_FALSE(killed.ok);
    EXPECT_EQ(killed.out, "") << "output of a killed command is not used";
    const CommandResult after = await(runCommand("after", "echo fine"));
    EXPECT_TRUE(after.ok) << "the shell is back once the test's own is gone";

    // Three commands with two entries each: even indexes hold CMD, odd ones the outcome. A shell
    // that cannot start has its CMD entry too.
    ASSERT_EQ(ActivityLog::lines().size(), 6);
    EXPECT_EQ(entry(0), "  CMD[gone]: echo never");
    EXPECT_TRUE(entry(1).startsWith("  ERR[gone]: ")) << entry(1).toStdString();
    EXPECT_GT(entry(1).size(), QString("  ERR[gone]: ").size()) << "the reason is given";
    EXPECT_EQ(entry(2), "  CMD[sig]: echo before; kill -KILL $$");
    EXPECT_TRUE(entry(3).startsWith("  ERR[sig]: crashed: ")) << entry(3).toStdString();
    EXPECT_EQ(entry(5), "  OUT[after]: exit=0 | \"fine\" | err=\"—\"");
}

TEST(Sh, InheritsEnvironmentAndWorkingDirectory)
{
    test::TempHome home;
    qputenv("BAYLO_RUNNER_PROBE", "probe value");
    const CommandResult r = await(runCommand("env", "echo \"$BAYLO_RUNNER_PROBE|$HOME\""));
    EXPECT_EQ(r.out, "probe value|" + home.path());
    qunsetenv("BAYLO_RUNNER_PROBE");
}

// A command line in a session of its own is out of reach of signals sent to Baylo's process group, and
// outlives Baylo's pipes; any other shares Baylo's group, as a child normally does.
TEST(Sh, ACommandInASessionOfItsOwnLeavesBaylosGroup)
{
    test::TempHome home;
    // Prints two lines: the shell's process id, session id and group id, then the hexadecimal mask
    // of ignored signals from /proc.
    const QString probe =
        QStringLiteral("echo $$ $(ps -o sid= -o pgid= -p $$); grep ^SigIgn: /proc/$$/status | cut -f2");
    const struct {
        ChildSession session;
        bool own;
    } cases[] = {{ChildSession::shared, false}, {ChildSession::own, true}};
    for (const auto& c : cases) {
        const CommandResult r = await(runCommand("grp", probe, c.session));
        const QStringList lines = r.out.split('\n');
        ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
        // ps pads its columns, so runs of spaces are reduced to one before splitting.
        const QStringList ids = lines[0].simplified().split(' ');
        ASSERT_EQ(ids.size(), 3) << r.out.toStdString();
        const qint64 shell = ids[0].toLongLong();
        if (c.own) {
            EXPECT_EQ(ids[1].toLongLong(), shell) << "the shell leads a new session";
            EXPECT_EQ(ids[2].toLongLong(), shell) << "and a new process group";
        } else {
            EXPECT_EQ(ids[1].toLongLong(), qint64(::getsid(0))) << "Baylo's session";
            // The shell leads its own process group in both cases; only the session differs.
            EXPECT_EQ(ids[2].toLongLong(), shell) << "a group of its own, to be stopped whole";
        }
        const quint64 ignored = lines[1].trimmed().toULongLong(nullptr, 16);
        // Signal n is bit n - 1 of the mask. SIGPIPE is 13 on Linux, so a mask of 1000 (hex)
        // shifted right by 12 gives 1.
        EXPECT_EQ((ignored >> (SIGPIPE - 1)) & 1u, c.own ? 1u : 0u) << "SIGPIPE ignored only on its own";
    }
}

// A tool that hangs fails its command after the limit instead of keeping Baylo busy for good.
TEST(Sh, ACommandPastTheTimeLimitFailsWithAnErrLine)
{
    test::TempHome home;
    setCommandTimeLimit(std::chrono::milliseconds(300));
    const QString marker = home.file("finished");
    QElapsedTimer clock;
    clock.start();
    // The shell's child is stopped with it: the marker never appears.
    const CommandResult hung = await(runCommand("hang", "sleep 3 | cat; touch " + shellQuote(marker)));
    // The sleep alone takes 3000 ms, so returning sooner shows that the limit ended the wait, not
    // the command.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(hung.ok);
    EXPECT_EQ(test::logMessages().last(), "  ERR[hang]: no answer within 0.3 s; stopped");

    // A line in its own session must reach its end: it is only no longer waited for.
    const QString own = home.file("own");
    const CommandResult left = await(runCommand("own", "sleep 1; touch " + shellQuote(own), ChildSession::own));
    EXPECT_FALSE(left.ok);
    EXPECT_EQ(test::logMessages().last(), "  ERR[own]: no answer within 0.3 s; left to finish");
    // Restored before "quick" runs, which would otherwise still be held to 300 ms.
    setCommandTimeLimit(kCommandTimeLimit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(own); }, 5000));
    // The marker's absence proves something only once the 3 s sleep would have ended; checked
    // earlier, it would be missing even if the command had survived.
    QTest::qWait(3000);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(await(runCommand("quick", "true")).ok);
}

// CMD lines enter the log in call order; OUT lines in the order the commands finish.
TEST(Sh, ConcurrentCallsLogCmdInCallOrder)
{
    test::TempHome home;
    auto slow = runCommand("slow", "sleep 0.4; echo s");
    auto fast = runCommand("fast", "echo f");
    // Neither task has been awaited yet, so runCommand must log its CMD entry during the call
    // itself, before it first suspends.
    EXPECT_EQ(entry(0), "  CMD[slow]: sleep 0.4; echo s");
    EXPECT_EQ(entry(1), "  CMD[fast]: echo f");
    const CommandResult f = await(std::move(fast));
    const CommandResult s = await(std::move(slow));
    EXPECT_EQ(f.out, "f");
    EXPECT_EQ(s.out, "s");
    EXPECT_TRUE(entry(2).startsWith("  OUT[fast]"));
    EXPECT_TRUE(entry(3).startsWith("  OUT[slow]"));
}

TEST(Cnt, FirstLineAsIntegerElseZero)
{
    test::TempHome home;
    const struct {
        const char* command;
        int count;
    } cases[] = {
        {"printf '0\\n0\\n'", 0},  {"echo 12", 12}, {"echo abc", 0}, {"true", 0},
        {"echo ' 7 '; echo 9", 7}, {"exit 2", 0},
    };
    // Only the first line counts, and spaces around the number are allowed: " 7 " followed by 9
    // gives 7. Text, no output and a failed command all give 0.
    for (const auto& c : cases) {
        // Drops the previous case's entries, so that indexes 0 to 2 are this case's command,
        // outcome and count.
        ActivityLog::resetMemory();
        EXPECT_EQ(await(countFromCommand("k", c.command)), c.count) << c.command;
        ASSERT_EQ(ActivityLog::lines().size(), 3);
        EXPECT_TRUE(entry(0).startsWith("  CMD[cnt-k]: "));
        EXPECT_EQ(entry(2), QString("  📊 [k]=%1").arg(c.count));
    }
}

// With no match, grep -c prints 0 and also exits with 1, so the echo adds a second 0. Reading just
// the first line keeps the count at 0.
TEST(Fc, MissingFileCountsZero)
{
    test::TempHome home;
    EXPECT_EQ(await(countFileTiles(home.file("nope.plist"), "bk")), 0);
    EXPECT_EQ(entry(0),
              "  CMD[cnt-bk]: plutil -p " + home.file("nope.plist") + " 2>/dev/null|grep -c 'tile-type'||echo 0");
    EXPECT_EQ(ActivityLog::lines().last().mid(15), "  📊 [bk]=0");
}

TEST(Fc, PathWithShellCharactersIsOneArgument)
{
    // The folder name holds a quote, spaces and a command substitution. Were the path not quoted
    // as a whole, the shell could run the touch, so the file is looked for both in the home and in
    // the working directory.
    test::TempHome home("it's $(touch pwned) home");
    EXPECT_EQ(await(countFileTiles(home.file("x.plist"), "q")), 0);
    EXPECT_FALSE(QFile::exists(home.file("pwned")));
    EXPECT_FALSE(QFile::exists("pwned"));
}

// A hung task fails its own test; the binary and its event loop go on.
TEST(Await, AWatchdogThatFiresThrowsAndLeavesTheLoopUsable)
{
    test::TempHome home;
    // The task can never finish by itself, so only the 50 ms watchdog can end this await.
    EXPECT_THROW(await(neverEnds(), 50ms), test::WatchdogExpired);
    const CommandResult r = await(runCommand("next", "echo ok"));
    EXPECT_EQ(r.out, "ok");
}

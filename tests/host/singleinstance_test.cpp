/*
 * Tests how launches of one user find each other through a socket in a private folder. A launch
 * first tries to notify a running instance and listens only when that fails; a listener runs its
 * callback for each later launch. Some tests hold both sides in this process, while those that
 * need real races or a second user start the probe program and read what it prints. The folder
 * tests steer the choice through environment variables and file modes.
 */
#include "host/singleinstance.h"
#include "tests/support/scopedenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace baylo::host;
using baylo::test::ScopedEnv;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    // lstat looks at the name itself and does not follow a link. A path that cannot be read gives
    // 0, which fails a comparison with 0700.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::unique_ptr<QProcess> startProbe(const QString& dir, int stayMs, std::optional<uid_t> as = std::nullopt)
{
    auto probe = std::make_unique<QProcess>();
    QStringList args{dir, QString::number(stayMs)};
    // With a user given, the probe switches to it before doing anything else, which takes root.
    if (as)
        args << QString::number(*as);
    probe->start(QStringLiteral(BAYLO_SINGLEINSTANCE_PROBE), args);
    return probe;
}

} // namespace

// Another local user can make a name in the shared temporary folder first; only a folder of ours that
// nobody else can enter holds the socket.
TEST(SingleInstance, RuntimeFolderIsPrivateOrRefused)
{
    QTemporaryDir tmp;
    const QString perUser = tmp.path() + "/baylo-" + QString::number(::geteuid());
    const ScopedEnv tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
    const QString runtime = tmp.path() + "/run";
    ASSERT_TRUE(QDir().mkdir(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);

    {
        // At mode 0700 the runtime folder is used and the per-user fallback is not even created.
        // At 0755 others can enter it, so the same call turns to the fallback.
        const ScopedEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        EXPECT_EQ(privateRuntimeDir(), runtime);
        EXPECT_FALSE(QFileInfo::exists(perUser));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
        EXPECT_EQ(privateRuntimeDir(), perUser) << "an open runtime folder is passed over";
    }
    const ScopedEnv xdg("XDG_RUNTIME_DIR", QByteArray());
    QString problem;
    EXPECT_EQ(privateRuntimeDir(&problem), perUser);
    EXPECT_TRUE(QFileInfo(perUser).isDir());
    EXPECT_EQ(modeOf(perUser), 0700u);
    EXPECT_TRUE(problem.isEmpty());

    const struct {
        const char* name;
        const char* problem;
    } refused[] = {
        {"open to others", " is open to other users"},
        {"a link to a private folder", " is not a folder"},
        {"a file", " is not a folder"},
        {"another user's", " belongs to another user"},
    };
    for (const auto& c : refused) {
        const std::string_view kind = c.name;
        if (kind == "another user's" && ::geteuid() != 0)
            continue; // giving a folder away takes root
        // The last round may have left a folder, a link or a file under this name. The first call
        // clears a folder, the second a link or a file.
        QDir(perUser).removeRecursively();
        QFile::remove(perUser);
        const QByteArray path = QFile::encodeName(perUser);
        if (kind == "a link to a private folder") {
            ASSERT_TRUE(QFile::link(runtime, perUser));
            // The folder was opened to 0755 above. Made private again, it would pass by itself, so
            // the refusal can only come from the link.
            ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        } else if (kind == "a file") {
            QFile file(perUser);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
            // mkdir's mode is cut by the umask, so chmod is needed to get exactly 0777. The other
            // branch keeps 0700 and changes only the owner, so that ownership alone is the reason
            // for refusal.
            if (kind == "open to others")
                ASSERT_EQ(::chmod(path.constData(), 0777), 0);
            else
                ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        }
        problem.clear();
        EXPECT_EQ(privateRuntimeDir(&problem), QString()) << c.name;
        EXPECT_EQ(problem, perUser + c.problem) << c.name;
    }
}

TEST(SingleInstance, ALaterLaunchReopensTheRunningOneAndAStaleSocketIsTakenOver)
{
    QTemporaryDir dir;
    // A socket file left by a run that crashed: nobody listens there.
    {
        QFile stale(dir.path() + "/baylo.sock");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance first(dir.path());
    ASSERT_FALSE(first.notifyRunningInstance());
    int reopened = 0;
    ASSERT_TRUE(first.listen([&] { ++reopened; }));

    SingleInstance second(dir.path());
    EXPECT_TRUE(second.notifyRunningInstance());
    // The callback runs in this same process, so the wait must process events for it to be
    // counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened == 1; }, 5000));

    // Without a folder nothing is shared: every launch runs.
    SingleInstance unguarded{QString()};
    EXPECT_FALSE(unguarded.notifyRunningInstance());
    EXPECT_FALSE(unguarded.listen({}));
}

// Launches at the same instant: one runs, every other one hands itself to it, even while it is still
// starting and not yet listening.
TEST(SingleInstance, SimultaneousLaunchesLeaveExactlyOneRunning)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> probes;
    // All four are started before any is waited for, so they overlap. The probe that wins sleeps
    // 300 ms before it listens, which puts the others in the gap the test is about.
    for (int i = 0; i < 4; ++i)
        probes.push_back(startProbe(dir.path(), 1500));
    int running = 0;
    int handedOver = 0;
    QByteArray runnerOutput;
    for (auto& probe : probes) {
        ASSERT_TRUE(probe->waitForFinished(20000));
        EXPECT_EQ(probe->exitCode(), 0);
        // Read after the exit, so the runner's output holds every "reopened" it printed. Output of
        // any other form counts for neither side and makes the totals below fail.
        const QByteArray out = probe->readAllStandardOutput();
        if (out.startsWith("running")) {
            ++running;
            runnerOutput = out;
        } else if (out == "handed over\n") {
            ++handedOver;
        }
    }
    EXPECT_EQ(running, 1);
    EXPECT_EQ(handedOver, 3);
    // One callback for each of the three launches that handed over: none lost, none doubled.
    EXPECT_EQ(runnerOutput.count("reopened"), 3) << runnerOutput.constData();
}

// Should another user reach the socket anyway (root does, whatever the modes say), neither side takes
// the other for this user's Baylo.
TEST(SingleInstance, AnotherUsersInstanceIsNeitherToldNorObeyed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a second user's instance takes root";
    QTemporaryDir dir;
    // A temporary folder is private to its owner, so it is opened to let the second user create
    // the socket there.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const auto theirs = startProbe(dir.path(), 2500, 65534);
    ASSERT_TRUE(theirs->waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Reading consumes the output, so the last check sees only what was printed after
            // this. A probe that ended early stops the wait too, instead of using up the ten
            // seconds.
            return theirs->readAllStandardOutput().contains("listening") || theirs->state() == QProcess::NotRunning;
        },
        10000));
    ASSERT_EQ(theirs->state(), QProcess::Running) << theirs->readAllStandardError().constData();

    SingleInstance mine(dir.path());
    EXPECT_FALSE(mine.notifyRunningInstance());

    QLocalSocket knock;
    // This writes to the socket directly, past the check that made notifyRunningInstance give up,
    // so the listener's own check of its caller is what gets tested.
    knock.connectToServer(dir.path() + "/baylo.sock");
    ASSERT_TRUE(knock.waitForConnected(2000));
    knock.write("reopen\n");
    knock.waitForBytesWritten(2000);

    // That nothing was printed can only be known once the probe has ended, 2500 ms after it began
    // to listen.
    ASSERT_TRUE(theirs->waitForFinished(10000));
    EXPECT_FALSE(theirs->readAllStandardOutput().contains("reopened"));
}

#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/helpers.h"
#include "tests/support/printers.h"
#include "tests/support/scopedenv.h"
#include "tests/support/temphome.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace baylo;
using baylo::test::ScopedEnv;
using namespace std::chrono_literals;
using baylo::test::await;

namespace {

// What the process writes to standard error while it lives.
class CapturedStderr {
public:
    CapturedStderr()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// The log's entries without their stamps.
QStringList messages()
{
    QStringList out;
    for (const QString& line : ActivityLog::lines())
        out << line.mid(15);
    return out;
}

// Runs `steps` away from the test's thread: an open that blocks on a FIFO must fail the test, not hang it.
// After a few seconds the FIFO gets a partner for both ends, which releases any open waiting for one.
bool finishesWithoutBlocking(const std::function<void()>& steps, const QString& fifo)
{
    auto done = std::async(std::launch::async, steps);
    if (done.wait_for(5s) == std::future_status::ready)
        return true;
    while (done.wait_for(100ms) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return false;
}

} // namespace

TEST(Log, LineFormatInMemoryAndFile)
{
    test::TempHome home;
    await(ActivityLog::write("  ✅ done"));
    ASSERT_EQ(ActivityLog::lines().size(), 1);
    const QRegularExpression shape(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\]   ✅ done$)");
    EXPECT_TRUE(shape.match(ActivityLog::lines().first()).hasMatch()) << ActivityLog::lines().first().toStdString();
    EXPECT_EQ(test::readAll(home.logFile()), (ActivityLog::lines().first() + "\n").toUtf8());
    EXPECT_EQ(QFile(home.logFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(Log, KeepsTheLast400InMemoryAndEverythingInTheFile)
{
    test::TempHome home;
    for (int i = 1; i <= 401; ++i)
        await(ActivityLog::write(QString("line %1").arg(i)));
    ASSERT_EQ(ActivityLog::lines().size(), 400);
    EXPECT_TRUE(ActivityLog::lines().first().endsWith("] line 2"));
    EXPECT_TRUE(ActivityLog::lines().last().endsWith("] line 401"));
    EXPECT_EQ(test::readAll(home.logFile()).count('\n'), 401);
}

TEST(Log, LoadKeepsTheLast400NonEmptyLinesInFileOrder)
{
    test::TempHome home;
    QByteArray bytes;
    for (int i = 1; i <= 1000; ++i)
        bytes += "[00:00:00.000] entry " + QByteArray::number(i) + (i % 7 == 0 ? "\n\n\n" : "\n");
    test::writeAll(home.logFile(), bytes);
    await(ActivityLog::load());
    ASSERT_EQ(ActivityLog::lines().size(), 400);
    EXPECT_EQ(ActivityLog::lines().first(), "[00:00:00.000] entry 601");
    EXPECT_EQ(ActivityLog::lines().last(), "[00:00:00.000] entry 1000");
    EXPECT_FALSE(ActivityLog::lines().contains(QString()));
}

// A message that holds a newline (a preset name, a command's output) must not pose as lines of its own.
TEST(Log, ControlCharactersAreWrittenEscapedSoOneWriteIsOneLine)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"  ✅ \"Work\nday\" (3 apps)", R"(  ✅ "Work\nday" (3 apps))"},
        {"a\n[12:00:00.000]   ✅ forged", R"(a\n[12:00:00.000]   ✅ forged)"},
        {"out | \"a\r\nb\tc\" |", R"(out | "a\r\nb\tc" |)"},
        {"\x1b[2Jbell\x07 del\x7f nul\x01", R"(\x1b[2Jbell\x07 del\x7f nul\x01)"},
        // C1 controls (a terminal takes U+009B as CSI) and the Unicode line breaks.
        {"csi\u009b2J nel\u0085 ls\u2028 ps\u2029", R"(csi\x9b2J nel\x85 ls\u2028 ps\u2029)"},
        {"  📊 [bk]=0 — ∅ ⚠️  back\\slash", "  📊 [bk]=0 — ∅ ⚠️  back\\slash"},
    };
    test::TempHome home;
    QStringList shown;
    for (const auto& c : cases) {
        await(ActivityLog::write(QString::fromUtf8(c.message)));
        shown << QString::fromUtf8(c.shown);
    }
    EXPECT_EQ(messages(), shown);
    EXPECT_EQ(test::readAll(home.logFile()), (ActivityLog::lines().join('\n') + '\n').toUtf8());
    const QStringList written = ActivityLog::lines();
    ActivityLog::resetMemory();
    await(ActivityLog::load());
    EXPECT_EQ(ActivityLog::lines(), written);
}

// An old log may still hold entries that spread over several lines; they come back as they are.
TEST(Log, LoadTakesTheLast400FromTheEndOfALargeFile)
{
    const QByteArray pad(300, 'x');
    const auto entry = [&](int i) {
        return "[00:00:00.000] entry " + QByteArray::number(i) + " é✅ " + pad + (i % 5 == 0 ? "\nmore\n\n" : "\n");
    };
    QStringList expected;
    for (int i = 2500; i <= 3000; ++i) {
        expected << "[00:00:00.000] entry " + QString::number(i) + " é✅ " + QString::fromLatin1(pad);
        if (i % 5 == 0)
            expected << "more";
    }
    expected = expected.mid(expected.size() - 400);

    const struct {
        const char* name;
        QByteArray head;
    } cases[] = {
        {"plain", {}},
        // What was written long ago is not read at all, not even to be refused.
        {"undecodable far back", "\xff\xfe old bytes\n"},
        {"no newline at the end", {}},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        QByteArray bytes = c.head;
        for (int i = 1; i <= 3000; ++i)
            bytes += entry(i);
        if (std::string_view(c.name) == "no newline at the end")
            bytes += "[00:00:00.000] last, unfinished";
        test::writeAll(home.logFile(), bytes);
        await(ActivityLog::load());
        QStringList want = expected;
        if (std::string_view(c.name) == "no newline at the end")
            want = (want << "[00:00:00.000] last, unfinished").mid(1);
        EXPECT_EQ(ActivityLog::lines(), want) << c.name;
    }
}

TEST(Log, LoadIgnoresMissingAndUndecodableFiles)
{
    test::TempHome home;
    await(ActivityLog::load());
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    test::writeAll(home.logFile(), "good line\n\xff\xfe bad bytes\n");
    await(ActivityLog::load());
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
}

TEST(Log, ClearEmptiesMemoryAndFileAndCreatesAMissingFile)
{
    test::TempHome home;
    await(ActivityLog::write("one"));
    await(ActivityLog::clear());
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_EQ(test::readAll(home.logFile()), QByteArray());

    QFile::remove(home.logFile());
    await(ActivityLog::clear());
    EXPECT_TRUE(QFile::exists(home.logFile()));
    EXPECT_EQ(test::readAll(home.logFile()), QByteArray());
}

TEST(Log, UnwritableFileKeepsTheLineInMemoryAndSaysSoOnce)
{
    test::TempHome home;
    const QString path = home.path() + "/no/such/dir/baylo.log";
    ActivityLog::setFilePath(path);
    CapturedStderr err;
    await(ActivityLog::write("still here"));
    await(ActivityLog::write("and here"));
    const QString notice =
        "  ⚠️  log: " + path + " is not used (No such file or directory); the log is kept in memory only";
    EXPECT_EQ(messages(), (QStringList{"still here", notice, "and here"}));
    EXPECT_EQ(err.text(), "baylo: " + notice.mid(11) + "\n");
}

// The log's fixed name is in a folder every user can write to: whatever is planted there must not block
// Baylo, redirect its writes, or let Clear empty another file. Baylo goes on with the log in memory.
TEST(Log, OnlyAPrivateRegularFileOfOursIsUsed)
{
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"fifo", "it is not a regular file"},
        {"hard link", "it has more than one name"},
        {"symbolic link", "it is a symbolic link"},
    };
    for (const auto& c : cases) {
        const std::string_view kind = c.name;
        test::TempHome home;
        const QByteArray log = QFile::encodeName(home.logFile());
        const QString victim = home.file("notes.txt");
        test::writeAll(victim, "precious\n");
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(log.constData(), 0600), 0);
        } else if (kind == "hard link") {
            ASSERT_EQ(::link(QFile::encodeName(victim).constData(), log.constData()), 0);
        } else {
            ASSERT_TRUE(QFile::link(victim, home.logFile()));
        }

        CapturedStderr err;
        const bool unblocked = finishesWithoutBlocking(
            [] {
                (void)ActivityLog::load();
                (void)ActivityLog::write("one");
                (void)ActivityLog::write("two");
            },
            home.logFile());
        ASSERT_TRUE(unblocked) << c.name << ": the log file blocked";
        const QString notice =
            "  ⚠️  log: " + home.logFile() + " is not used (" + c.reason + "); the log is kept in memory only";
        EXPECT_EQ(messages(), (QStringList{notice, "one", "two"})) << c.name;
        EXPECT_EQ(err.text(), "baylo: " + notice.mid(11) + "\n") << c.name;

        await(ActivityLog::clear());
        await(ActivityLog::write("three"));
        EXPECT_EQ(messages(), QStringList{"three"}) << c.name;
        EXPECT_EQ(test::readAll(victim), "precious\n") << c.name;
    }
}

// Another user who creates the shared log file first must not take everyone else's log: it moves to a path
// of this user's own, once, and the other user's file is neither written nor read.
TEST(Log, AnotherUsersFileMovesTheLogToOneOfOurOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file away takes root";
    test::TempHome home;
    QTemporaryDir own;
    ASSERT_TRUE(QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(own.path()));
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    const QByteArray planted = "[10:00:00.000] \x1b]0;owned\x07 theirs\n";
    test::writeAll(home.logFile(), planted);
    ASSERT_EQ(::chown(QFile::encodeName(home.logFile()).constData(), 65534, 65534), 0);

    CapturedStderr err;
    await(ActivityLog::load());
    await(ActivityLog::write("one"));
    await(ActivityLog::write("two"));
    const QString moved = own.path() + "/baylo.log";
    const QString notice = home.logFile() + " belongs to another user; the log is kept in " + moved;
    EXPECT_EQ(messages(), (QStringList{"  ⚠️  log: " + notice, "one", "two"}));
    EXPECT_EQ(err.text(), "baylo: " + notice + "\n") << "said once";
    EXPECT_EQ(ActivityLog::filePath(), moved);
    EXPECT_EQ(test::readAll(home.logFile()), planted);
    const QStringList written = QString::fromUtf8(test::readAll(moved)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[1].endsWith("] two"));

    // The next program of this user finds its lines there again.
    ActivityLog::resetMemory();
    ActivityLog::setFilePath(home.logFile());
    await(ActivityLog::load());
    EXPECT_EQ(messages().mid(1), (QStringList{"one", "two"}));
}

// A file-size limit must not end Baylo (SIGXFSZ); the write fails and the log goes on in memory.
TEST(Log, AFileSizeLimitIsAFailedWriteNotTheEnd)
{
    test::TempHome home;
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    await(ActivityLog::write(QString(100, 'a')));
    await(ActivityLog::write("after"));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);

    ASSERT_EQ(messages().size(), 3);
    EXPECT_EQ(messages()[0], QString(100, 'a'));
    EXPECT_EQ(messages()[1],
              "  ⚠️  log: " + home.logFile() + " is not used (File too large); the log is kept in memory only");
    EXPECT_EQ(messages()[2], "after");
    EXPECT_LE(QFileInfo(home.logFile()).size(), 64);
}

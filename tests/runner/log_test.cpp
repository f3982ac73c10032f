#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/helpers.h"
#include "tests/support/temphome.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace baylo;
using baylo::test::await;

namespace {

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

TEST(Log, MultiLineEntryComesBackAsSeveral)
{
    test::TempHome home;
    await(ActivityLog::write("  OUT[x]: exit=0 | \"a\nb\nc\" | err=\"—\""));
    EXPECT_EQ(ActivityLog::lines().size(), 1);
    ActivityLog::resetMemory();
    await(ActivityLog::load());
    ASSERT_EQ(ActivityLog::lines().size(), 3);
    EXPECT_TRUE(ActivityLog::lines()[0].startsWith("["));
    EXPECT_EQ(ActivityLog::lines()[1], "b");
    EXPECT_EQ(ActivityLog::lines()[2], "c\" | err=\"—\"");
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

TEST(Log, UnwritableFileKeepsTheLineInMemory)
{
    test::TempHome home;
    ActivityLog::setFilePath(home.path() + "/no/such/dir/baylo.log");
    await(ActivityLog::write("still here"));
    ASSERT_EQ(ActivityLog::lines().size(), 1);
    EXPECT_TRUE(ActivityLog::lines().first().endsWith("still here"));
}

// A link planted at the log's fixed name must not redirect our writes anywhere.
TEST(Log, NeverFollowsASymlinkOrUsesAnotherUsersFile)
{
    test::TempHome home;
    const QString target = home.file("victim.txt");
    test::writeAll(target, "precious\n");
    ASSERT_TRUE(QFile::link(target, home.logFile()));
    await(ActivityLog::write("planted"));
    await(ActivityLog::clear());
    await(ActivityLog::write("again"));
    EXPECT_EQ(test::readAll(target), "precious\n");
    EXPECT_EQ(ActivityLog::lines().size(), 1);

    if (::geteuid() == 0) {
        QFile::remove(home.logFile());
        test::writeAll(home.logFile(), "theirs\n");
        ASSERT_EQ(::chown(QFile::encodeName(home.logFile()).constData(), 65534, 65534), 0);
        await(ActivityLog::write("mine"));
        await(ActivityLog::clear());
        EXPECT_EQ(test::readAll(home.logFile()), "theirs\n");
    }
}

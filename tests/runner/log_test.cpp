#include "app/runner/log.h"
#include "tests/support/helpers.h"
#include "tests/support/async.h"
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
    await(L::w("  ✅ done"));
    ASSERT_EQ(L::lines().size(), 1);
    const QRegularExpression shape(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\]   ✅ done$)");
    EXPECT_TRUE(shape.match(L::lines().first()).hasMatch()) << L::lines().first().toStdString();
    EXPECT_EQ(test::readAll(home.logFile()), (L::lines().first() + "\n").toUtf8());
    EXPECT_EQ(QFile(home.logFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(Log, KeepsTheLast400InMemoryAndEverythingInTheFile)
{
    test::TempHome home;
    for (int i = 1; i <= 401; ++i)
        await(L::w(QString("line %1").arg(i)));
    ASSERT_EQ(L::lines().size(), 400);
    EXPECT_TRUE(L::lines().first().endsWith("] line 2"));
    EXPECT_TRUE(L::lines().last().endsWith("] line 401"));
    EXPECT_EQ(test::readAll(home.logFile()).count('\n'), 401);
}

TEST(Log, LoadKeepsTheLast400NonEmptyLinesInFileOrder)
{
    test::TempHome home;
    QByteArray bytes;
    for (int i = 1; i <= 1000; ++i)
        bytes += "[00:00:00.000] entry " + QByteArray::number(i) + (i % 7 == 0 ? "\n\n\n" : "\n");
    test::writeAll(home.logFile(), bytes);
    await(L::load());
    ASSERT_EQ(L::lines().size(), 400);
    EXPECT_EQ(L::lines().first(), "[00:00:00.000] entry 601");
    EXPECT_EQ(L::lines().last(), "[00:00:00.000] entry 1000");
    EXPECT_FALSE(L::lines().contains(QString()));
}

TEST(Log, MultiLineEntryComesBackAsSeveral)
{
    test::TempHome home;
    await(L::w("  OUT[x]: exit=0 | \"a\nb\nc\" | err=\"—\""));
    EXPECT_EQ(L::lines().size(), 1);
    L::resetMemory();
    await(L::load());
    ASSERT_EQ(L::lines().size(), 3);
    EXPECT_TRUE(L::lines()[0].startsWith("["));
    EXPECT_EQ(L::lines()[1], "b");
    EXPECT_EQ(L::lines()[2], "c\" | err=\"—\"");
}

TEST(Log, LoadIgnoresMissingAndUndecodableFiles)
{
    test::TempHome home;
    await(L::load());
    EXPECT_TRUE(L::lines().isEmpty());
    test::writeAll(home.logFile(), "good line\n\xff\xfe bad bytes\n");
    await(L::load());
    EXPECT_TRUE(L::lines().isEmpty());
}

TEST(Log, ClearEmptiesMemoryAndFileAndCreatesAMissingFile)
{
    test::TempHome home;
    await(L::w("one"));
    await(L::clear());
    EXPECT_TRUE(L::lines().isEmpty());
    EXPECT_EQ(test::readAll(home.logFile()), QByteArray());

    QFile::remove(home.logFile());
    await(L::clear());
    EXPECT_TRUE(QFile::exists(home.logFile()));
    EXPECT_EQ(test::readAll(home.logFile()), QByteArray());
}

TEST(Log, UnwritableFileKeepsTheLineInMemory)
{
    test::TempHome home;
    L::setFilePath(home.path() + "/no/such/dir/baylo.log");
    await(L::w("still here"));
    ASSERT_EQ(L::lines().size(), 1);
    EXPECT_TRUE(L::lines().first().endsWith("still here"));
}

// A link planted at the log's fixed name must not redirect our writes anywhere.
TEST(Log, NeverFollowsASymlinkOrUsesAnotherUsersFile)
{
    test::TempHome home;
    const QString target = home.file("victim.txt");
    test::writeAll(target, "precious\n");
    ASSERT_TRUE(QFile::link(target, home.logFile()));
    await(L::w("planted"));
    await(L::clear());
    await(L::w("again"));
    EXPECT_EQ(test::readAll(target), "precious\n");
    EXPECT_EQ(L::lines().size(), 1);

    if (::geteuid() == 0) {
        QFile::remove(home.logFile());
        test::writeAll(home.logFile(), "theirs\n");
        ASSERT_EQ(::chown(QFile::encodeName(home.logFile()).constData(), 65534, 65534), 0);
        await(L::w("mine"));
        await(L::clear());
        EXPECT_EQ(test::readAll(home.logFile()), "theirs\n");
    }
}

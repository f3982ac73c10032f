// The one lock every part takes: for Dock operations, the preset index and the history, single launches.

#include "app/storage/filelock.h"
#include "tests/support/async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;
using Status = FileLock::Status;

TEST(FileLock, OneHolderAtATimeAndCountedWithin)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dock-operation.lock");
    FileLock window(file);
    FileLock terminal(file);

    ASSERT_EQ(window.tryAcquire(), Status::Held);
    EXPECT_EQ(window.tryAcquire(), Status::Held) << "a step inside this object's own hold goes on";
    EXPECT_EQ(terminal.tryAcquire(), Status::Busy);
    window.release();
    EXPECT_EQ(terminal.tryAcquire(), Status::Busy) << "one hold is still there";
    window.release();
    EXPECT_FALSE(window.held());
    EXPECT_EQ(terminal.tryAcquire(), Status::Held);
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0) << "private to the user";

    {
        // Going out of scope gives the lock back, holds or no holds.
        FileLock moved = std::move(terminal);
        EXPECT_TRUE(moved.held());
        EXPECT_FALSE(terminal.held());
        EXPECT_EQ(moved.tryAcquire(), Status::Held);
    }
    EXPECT_EQ(window.tryAcquire(), Status::Held);
}

TEST(FileLock, FoldersLockWithoutAFileAndPathsThatCannotBeOpenedSayWhy)
{
    QTemporaryDir dir;
    FileLock first(dir.path(), FileLock::Kind::Folder);
    FileLock second(dir.path(), FileLock::Kind::Folder);
    ASSERT_EQ(first.tryAcquire(), Status::Held);
    EXPECT_EQ(second.tryAcquire(), Status::Busy);
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing is left in the folder";

    FileLock missing(dir.filePath("missing"), FileLock::Kind::Folder);
    EXPECT_EQ(missing.tryAcquire(), Status::Failed);
    EXPECT_TRUE(missing.errorString().startsWith("cannot open " + dir.filePath("missing") + ": "))
        << missing.errorString().toStdString();

    // A planted link is never followed to create or lock the file it points at.
    const QString target = dir.filePath("elsewhere");
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.lock")));
    FileLock linked(dir.filePath("link.lock"));
    EXPECT_EQ(linked.tryAcquire(), Status::Failed);
    EXPECT_FALSE(QFileInfo::exists(target));

    FileLock none;
    EXPECT_EQ(none.tryAcquire(), Status::Failed);
}

// The wait runs from the event loop: the holder's release below comes from a timer on this same thread,
// which a sleeping wait would never let fire.
TEST(FileLock, WaitsForTheOtherHolderOrGivesUp)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dock-operation.lock");
    FileLock other(file);
    FileLock mine(file);
    ASSERT_EQ(other.tryAcquire(), Status::Held);

    int told = 0;
    EXPECT_EQ(await(mine.acquire(300ms, [&] { ++told; })), Status::Busy);
    EXPECT_EQ(told, 1);

    QTimer::singleShot(200ms, [&] { other.release(); });
    EXPECT_EQ(await(mine.acquire(30s, [&] { ++told; })), Status::Held);
    EXPECT_TRUE(mine.held());
    EXPECT_EQ(told, 2);
    mine.release();

    EXPECT_EQ(await(mine.acquire(30s, [&] { ++told; })), Status::Held) << "free: taken at once";
    EXPECT_EQ(told, 2) << "nobody waited";
}

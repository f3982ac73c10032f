/*
 * Checks how preset records become bytes and files and come back. The first tests run encodeIndex
 * and decodeIndex against fixed JSON, down to digits, member order and the wording of errors. The
 * later ones cover what surrounds that text on disk: ids that turn into file names, reserving a
 * file, locking the folder, finding leftovers, and replacing or setting aside the index. Tests
 * that write files create a TempHome first and take their paths from it, so that object has to
 * outlive each path used. Environment values a test changes, such as HOME, must be put back, as
 * later tests in the same process read them too.
 */
#include "app/presets/preset.h"
#include "app/presets/presetindex.h"
#include "tests/support/async.h"
#include "tests/support/helpers.h"
#include "tests/support/temphome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace baylo;
using baylo::test::writeAll;
using Json = nlohmann::ordered_json;

namespace {

// The order of the assignments matters: the JSON type keeps members in insertion order, and the
// expected bytes in ExactBytesForAKnownPreset list them in this same order. The kinds matter as
// well, since 1.0 is written with a point and 48 without one.
Tweaks snapTweaks()
{
    Tweaks t = Tweaks::object();
    t["mode"] = "minimal";
    t["showHidden"] = false;
    t["autohideOn"] = true;
    t["ahSpeed"] = 1.0;
    t["effect"] = "genie";
    t["pos"] = "left";
    t["showRecents"] = true;
    t["showIndicators"] = true;
    t["minimizeToApp"] = false;
    t["size"] = 48;
    t["magnification"] = false;
    t["magSize"] = 128;
    t["ahDelay"] = 0.2;
    t["scrollToOpen"] = false;
    t["springLoad"] = false;
    t["groupWindows"] = true;
    return t;
}

// A file that cannot be opened marks the test as failed but does not end it, because a function
// that returns a value cannot use ASSERT. The caller then gets empty bytes and goes on comparing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST(PresetIndex, ExactBytesForAKnownPreset)
{
    const QString name = QString::fromUtf8("Café \"Work\" C:\\dock 🚀");
    const Preset preset("1709647629123", name, "2024-03-05T14:07:09.123", 12, snapTweaks());
    const QByteArray expected =
        "[{\"id\":\"1709647629123\",\"name\":\"Caf\xC3\xA9 \\\"Work\\\" C:\\\\dock \xF0\x9F\x9A\x80\","
        "\"date\":\"2024-03-05T14:07:09.123\",\"appCount\":12,\"tweaks\":{\"mode\":\"minimal\",\"showHidden\":false,"
        "\"autohideOn\":true,\"ahSpeed\":1.0,\"effect\":\"genie\",\"pos\":\"left\",\"showRecents\":true,"
        "\"showIndicators\":true,\"minimizeToApp\":false,\"size\":48,\"magnification\":false,\"magSize\":128,"
        "\"ahDelay\":0.2,\"scrollToOpen\":false,\"springLoad\":false,\"groupWindows\":true}}]";
    EXPECT_EQ(encodeIndex({preset}), expected);

    // The size is asserted before front() is used, since front() on an empty list is undefined.
    const QList<Preset> back = decodeIndex(expected);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.front(), preset);
    EXPECT_EQ(back.front().name(), name);
    EXPECT_EQ(encodeIndex({}), "[]");
}

// Guards against a decode and encode cycle that changes values without notice. 0.30000000000000004
// is a different double from 0.3 and needs its 17 digits, while 64.0 must not become 64. The
// spelling of a real may change though its value does not: 1e2 comes back as 100.0.
TEST(PresetIndex, NumbersKeepTheirKindAndShortestForm)
{
    const QByteArray bytes = "[{\"id\":\"1\",\"name\":\"n\",\"date\":\"d\",\"appCount\":3,\"tweaks\":{\"size\":48,"
                             "\"magSize\":64.0,\"ahSpeed\":0.30000000000000004,\"ahDelay\":0.15,\"neg\":-2,"
                             "\"exp\":1e2,\"_settingsUpdated\":true}}]";
    const QList<Preset> presets = decodeIndex(bytes);
    ASSERT_EQ(presets.size(), 1);
    const Tweaks& t = presets.front().tweaks();
    EXPECT_TRUE(t["size"].is_number_integer());
    EXPECT_TRUE(t["neg"].is_number_integer());
    EXPECT_TRUE(t["magSize"].is_number_float());
    EXPECT_TRUE(t["exp"].is_number_float());
    // Written back: digits stay digits, reals keep a point, order is the file's.
    EXPECT_EQ(encodeIndex(presets), QByteArray("[{\"id\":\"1\",\"name\":\"n\",\"date\":\"d\",\"appCount\":3,"
                                               "\"tweaks\":{\"size\":48,\"magSize\":64.0,"
                                               "\"ahSpeed\":0.30000000000000004,\"ahDelay\":0.15,\"neg\":-2,"
                                               "\"exp\":100.0,\"_settingsUpdated\":true}}]"));
}

TEST(PresetIndex, UnreadableIndexesAreRejectedWithAReason)
{
    // A complete record the cases below put around a bad one. It shows that a single bad element
    // rejects the whole index, with no partial list returned.
    const QByteArray good = "{\"id\":\"1\",\"name\":\"a\",\"date\":\"2024-01-01T00:00:00.000\",\"appCount\":1,"
                            "\"tweaks\":{}}";
    // The label is used in failure messages alone; the reason must occur somewhere in the
    // exception's text. A change of wording in the decoder therefore has to keep these fragments
    // or change them here.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason; // a part of the error text
    } cases[] = {
        {"not JSON", "hello", "parse"},
        {"truncated", "[{\"id\":\"1\"", "parse"},
        {"empty file", "", "parse"},
        {"top-level object", good, "array"},
        {"missing tweaks", "[{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":1}]", "\"tweaks\" is missing"},
        {"appCount as a string", "[{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":\"1\",\"tweaks\":{}}]",
         "\"appCount\" must be an integer"},
        {"appCount as a real", "[{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":1.0,\"tweaks\":{}}]",
         "\"appCount\" must be an integer"},
        {"id as a number", "[{\"id\":1,\"name\":\"a\",\"date\":\"d\",\"appCount\":1,\"tweaks\":{}}]",
         "\"id\" must be a string"},
        {"tweaks as an array", "[{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":1,\"tweaks\":[]}]",
         "\"tweaks\" must be an object"},
        {"a bad element among good ones", "[" + good + ",{\"id\":\"2\"}," + good + "]", "\"name\" is missing"},
        {"an element that is not an object", "[" + good + ",3]", "must be an object"},
        {"invalid UTF-8", "[{\"id\":\"1\",\"name\":\"\xC3\x28\",\"date\":\"d\",\"appCount\":1,\"tweaks\":{}}]",
         "UTF-8"},
        // Once crashed the program at start, its stack spent on the nesting.
        {"nested 100,000 arrays deep", QByteArray(100'000, '[') + QByteArray(100'000, ']'), "nests deeper"},
        {"a tweak nested past the limit",
         "[{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":1,\"tweaks\":{\"x\":" + QByteArray(20, '[') +
             QByteArray(20, ']') + "}}]",
         "nests deeper"},
    };
    // Any std::exception is accepted here, so the text is what this loop pins and not the exact
    // type. ADD_FAILURE records the failure and lets the remaining cases run.
    for (const auto& c : cases) {
        try {
            (void)decodeIndex(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_TRUE(decodeIndex("[]").isEmpty());
    // The same record twice decodes to two presets: a repeated id is no reason to refuse an index.
    EXPECT_EQ(decodeIndex("[" + good + "," + good + "]").size(), 2);
}

TEST(PresetIndex, AFileLargerThanTheLimitIsRefusedUnread)
{
    test::TempHome home;
    const QString path = home.file("index.json");
    // Valid JSON all the way: the size alone refuses it.
    QByteArray big = "[";
    const QByteArray record = "{\"id\":\"1\",\"name\":\"a\",\"date\":\"d\",\"appCount\":1,\"tweaks\":{}},";
    // The loop ends with the first size above the limit. Swapping the last comma for the closing
    // bracket afterwards takes one byte and adds one, so the file stays above it.
    while (big.size() <= kMaxIndexBytes)
        big += record;
    big.chop(1);
    big += "]";
    writeAll(path, big);
    EXPECT_THROW((void)readIndexFile(path), PresetFormatError);
    // One byte below the limit: kMaxIndexBytes - 2 bytes plus the bracket. The cut pays no heed to
    // where a record ends, so this need not be valid JSON; readIndexFile hands back the bytes
    // without parsing them.
    writeAll(path, big.left(kMaxIndexBytes - 2) + "]");
    EXPECT_EQ(readIndexFile(path).size(), kMaxIndexBytes - 1);
    // A file that is not there raises FileError, not PresetFormatError, so a caller can tell a
    // missing index from one it must refuse.
    EXPECT_THROW((void)readIndexFile(home.file("none.json")), FileError);
}

TEST(PresetId, OnlyDigitsNameAFile)
{
    test::TempHome home;
    for (const char* id : {"1", "1700000000000", "9223372036854775807"})
        EXPECT_EQ(Preset(id, "n", "d", 0, Tweaks::object()).plist(), presetFolder() + "/" + id + ".plist") << id;
    for (const char* id :
         {"", "../Library/Preferences/com.apple.dock", "12/34", "1a", " 1", "12345678901234567890", "\u0661", "-1"}) {
        const Preset preset(QString::fromUtf8(id), "n", "d", 0, Tweaks::object());
        EXPECT_FALSE(preset.namesFile()) << id;
        EXPECT_TRUE(preset.plist().isEmpty()) << id;
    }
}

// The wanted number is a starting point: 100 and 101 exist, so the search counts up to 102.
TEST(PresetFiles, ANewPresetNeverTakesAnotherOnesFile)
{
    test::TempHome home;
    const QString folder = home.file("presets");
    QDir().mkpath(folder);
    writeAll(folder + "/100.plist", "first");
    writeAll(folder + "/101.plist", "second");
    EXPECT_EQ(reservePresetFile(folder, 100), "102");
    EXPECT_EQ(readAll(folder + "/100.plist"), "first");
    EXPECT_EQ(readAll(folder + "/101.plist"), "second");
    // The reservation is the file itself, created by the call. That is what makes the next call,
    // again starting at 100, move on to 103.
    EXPECT_TRUE(QFileInfo::exists(folder + "/102.plist"));
    EXPECT_EQ(reservePresetFile(folder, 100), "103"); // reserved files count as taken
    // A missing folder is reported as an error; it is neither created nor taken as a place where
    // each number is free.
    EXPECT_THROW((void)reservePresetFile(home.file("no such folder"), 1), FileError);
}

TEST(PresetFiles, TheIndexLockKeepsASecondHolderOut)
{
    test::TempHome home;
    const QString folder = home.file("presets");
    QDir().mkpath(folder);
    {
        // The lock lasts as long as this object, so it has to stay in a named variable until the
        // block ends. The attempt below is refused because of it, after a wait limited to 100 ms.
        const FileLock held = test::await(lockIndexFolder(folder));
        // A second open description of the folder is what another program would hold.
        EXPECT_THROW(test::await(lockIndexFolder(folder, std::chrono::milliseconds(100))), FileError);
    }
    // The block above has ended and released the lock, so the same call now succeeds.
    EXPECT_NO_THROW(test::await(lockIndexFolder(folder, std::chrono::milliseconds(100))));
    EXPECT_THROW(test::await(lockIndexFolder(home.file("missing"), std::chrono::milliseconds(100))), FileError);
}

TEST(PresetFiles, LeftoversAreOldUnnamedFilesOnlyAndAreMovedNotDeleted)
{
    test::TempHome home;
    const QString folder = home.file("presets");
    QDir().mkpath(folder);
    // Preset 100 is the single record, which is why 100.plist stays although it is as old as the
    // leftovers.
    const QList<Preset> presets{Preset("100", "named", "d", 0, Tweaks::object())};
    // An hour is old enough to count as left behind. The fresh 300.plist has no record either, yet
    // its age keeps it out of the result.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // Each file holds its own name as content, so the check after the move can tell that the right
    // file arrived under the right name. The time is set after the write, as writing would set it
    // to now again.
    const auto make = [&](const QString& name, bool aged) {
        writeAll(folder + "/" + name, name.toUtf8());
        if (aged) {
            QFile file(folder + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    };
    make("100.plist", true);             // named by a record
    make("200.plist", true);             // a save killed before its record was written
    make("index.json.4242.0.tmp", true); // an index write killed before its rename
    make("index.json.Ab12Cd", true);     // the same where QSaveFile's temporary file has a name
    make("300.plist.xY34zW", true);      // an imported preset's write killed before its rename
    make("100.plist.copy.tmp", true);    // an edit's copy killed before its rename
    make("300.plist", false);            // another program's save in progress
    make("index.json", true);
    make("notes.txt", true); // not Baylo's
    // The comparison includes the order, which is by name: digits come before letters, so the
    // plist files precede those of the index.
    const QStringList found = presetLeftovers(folder, presets);
    EXPECT_EQ(found, (QStringList{"100.plist.copy.tmp", "200.plist", "300.plist.xY34zW", "index.json.4242.0.tmp",
                                  "index.json.Ab12Cd"}));

    // The caller supplies the time stamp, which keeps the folder's name predictable here. The
    // return value is the new folder's full path.
    const QString aside = moveLeftoversAside(folder, found, "20260101-000000");
    EXPECT_EQ(aside, folder + "/leftovers-20260101-000000");
    for (const QString& name : found) {
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + name)) << name.toStdString();
        EXPECT_EQ(readAll(aside + "/" + name), name.toUtf8()) << name.toStdString();
    }
    for (const char* kept : {"100.plist", "300.plist", "index.json", "notes.txt"})
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + kept)) << kept;
    // A second scan finds nothing, so the leftovers folder just created does not count as a
    // leftover itself.
    EXPECT_TRUE(presetLeftovers(folder, presets).isEmpty());
}

TEST(PresetIndex, NewestFirstAcrossYears)
{
    // "old" and "old twin" have the same date and must keep the order they came in. "mid" lies 123
    // microseconds after them, so its longer text has to rank as newer, and "new" comes first
    // although its year is the only part that grew.
    QList<Preset> presets{
        Preset("1", "old", "2023-12-31T23:59:59.999", 1, Tweaks::object()),
        Preset("2", "new", "2024-01-01T00:00:00.000", 1, Tweaks::object()),
        Preset("3", "mid", "2023-12-31T23:59:59.999123", 1, Tweaks::object()),
        Preset("4", "old twin", "2023-12-31T23:59:59.999", 1, Tweaks::object()),
    };
    sortNewestFirst(presets);
    QStringList names;
    for (const Preset& p : presets)
        names << p.name();
    EXPECT_EQ(names, (QStringList{"new", "mid", "old", "old twin"}));
}

TEST(PresetDate, MillisecondsAndMicrosecondsOnlyWhenSet)
{
    // The expected texts are UTC times, so the zone is fixed for this test; otherwise the
    // machine's own zone could shift them.
    test::ScopedTimeZone utc("UTC");
    using namespace std::chrono;
    // The milliseconds are part of the base, so adding 456 us gives .120456. 880 ms of the year
    // are left after it, which makes base + 879999us below the last microsecond of 2023, .999999.
    const sys_time<microseconds> base = sys_days{2023y / December / 31} + 23h + 59min + 59s + 120ms;
    EXPECT_EQ(presetDate(base), "2023-12-31T23:59:59.120");
    EXPECT_EQ(presetDate(base + 456us), "2023-12-31T23:59:59.120456");
    EXPECT_EQ(presetDate(sys_days{2024y / January / 1}), "2024-01-01T00:00:00.000");
    EXPECT_EQ(presetDate(sys_days{2024y / January / 1} + 7us), "2024-01-01T00:00:00.000007");
    // Fixed width: text order is time order across a year boundary.
    EXPECT_LT(presetDate(base + 879999us), presetDate(sys_days{2024y / January / 1}));
}

TEST(PresetPaths, FromHomeOrTmp)
{
    {
        // The space in the home path shows that these functions return plain paths; quoting for a
        // shell is left to whoever builds a command.
        test::TempHome home("with space");
        EXPECT_EQ(presetFolder(), home.path() + "/.baylo_presets");
        EXPECT_EQ(presetIndexFile(), home.path() + "/.baylo_presets/index.json");
        EXPECT_EQ(Preset("1700", "n", "d", 0, Tweaks::object()).plist(), home.path() + "/.baylo_presets/1700.plist");
    }
    // HOME is read before it is removed and put back at the end, since it belongs to the whole
    // process and not to this test.
    const QByteArray old = qgetenv("HOME");
    qunsetenv("HOME");
    EXPECT_EQ(presetFolder(), "/tmp/.baylo_presets");
    EXPECT_EQ(presetIndexFile(), "/tmp/.baylo_presets/index.json");
    qputenv("HOME", old);
}

TEST(AtomicReplace, ACrashBeforeTheRenameLeavesTheOldIndex)
{
    test::TempHome home;
    const QString path = home.file("index.json");
    writeAll(path, "[old]");

    // The third argument runs once the new text is written and before the rename. Throwing from it
    // stands in for a crash at the worst moment, and the exception must reach the caller
    // unchanged.
    EXPECT_THROW(replaceFileAtomically(path, "[new, half", [] { throw std::runtime_error("power cut"); }),
                 std::runtime_error);
    EXPECT_EQ(readAll(path), "[old]");
    // index.json is the one name listed, so a failed write leaves no temporary file beside it in
    // this listing.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"index.json"});

    replaceFileAtomically(path, "[new]");
    EXPECT_EQ(readAll(path), "[new]");
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"index.json"});
}

// A link where the index belongs (planted in a shared folder) is replaced, never written through.
TEST(AtomicReplace, ALinkIsReplacedNotFollowed)
{
    test::TempHome home;
    const QString victim = home.file("victim");
    writeAll(victim, "theirs");
    const QString path = home.file("index.json");
    ASSERT_TRUE(QFile::link(victim, path));
    replaceFileAtomically(path, "[new]");
    // The rename puts a regular file where the link was. Opening the path for writing would have
    // followed the link and changed the victim's text instead.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readAll(path), "[new]");
    EXPECT_EQ(readAll(victim), "theirs");
}

TEST(AtomicReplace, AFolderThatCannotBeWrittenIsAnError)
{
    test::TempHome home;
    EXPECT_THROW(replaceFileAtomically(home.file("missing/index.json"), "[]"), FileError);
    // The failed write must not create the missing parent folder on its way.
    EXPECT_FALSE(QFileInfo::exists(home.file("missing")));
}

TEST(SetAside, KeepsEveryUnreadableIndexUnderItsOwnName)
{
    test::TempHome home;
    const QString path = home.file("index.json");
    writeAll(path, "first");
    // The index is moved, not copied, so the path is free again for the next write. When the same
    // stamp comes twice, the second file gets "-2", and the first one is not overwritten.
    EXPECT_EQ(setAside(path, "20240305-140709"), path + ".unreadable-20240305-140709");
    writeAll(path, "second");
    EXPECT_EQ(setAside(path, "20240305-140709"), path + ".unreadable-20240305-140709-2");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(readAll(path + ".unreadable-20240305-140709"), "first");
    EXPECT_EQ(readAll(path + ".unreadable-20240305-140709-2"), "second");
    EXPECT_THROW((void)setAside(home.file("nothing.json"), "x"), FileError);
}

// Preset operations that run no command: reading and writing the index, cancelled dialogs, deleting,
// and loads refused before anything reaches the Dock.

#include "app/dock/dockcontroller.h"
#include "app/dock/operationgate.h"
#include "app/presets/presetindex.h"
#include "app/presets/presetlibrary.h"
#include "app/runner/log.h"
#include "tests/support/async.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/helpers.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/temphome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace baylo;
using baylo::test::await;
using baylo::test::logMessages;
using baylo::test::readAll;
using baylo::test::writeAll;

namespace {

// The app count is fixed at 7, which is where the "7 saved apps" in the load dialog's text comes
// from. The tweaks are given as JSON text, so a test can hand in values of the wrong type; the
// default is an empty object.
Preset preset(const QString& id, const QString& name, const QString& date, const char* tweaks = "{}")
{
    return Preset(id, name, date, 7, Tweaks::parse(tweaks));
}

// The preset library over a Dock's controller, as the app wires them, without an undo history.
struct Library {
    // Declaration order matters: the Dock controller is constructed from the gate and the preset
    // library from the controller, so each must exist before the next. Destruction runs in
    // reverse, so neither outlives what it was built on.
    OperationGate gate;
    DockController dock{gate};
    PresetLibrary presets{dock};
};

// Keeps the order of the list, so that comparing names also compares the sorting.
QStringList namesOf(const QList<Preset>& presets)
{
    QStringList names;
    for (const Preset& p : presets)
        names << p.name();
    return names;
}

} // namespace

TEST(LoadPresets, NoIndexIsAnEmptyListSilently)
{
    test::TempHome home;
    Library lib;
    // The stale entry has to be there first: without it an empty list would also be seen if the
    // load had done nothing.
    lib.presets.setPresets({preset("1", "stale", "d")});
    await(lib.presets.loadList());
    EXPECT_TRUE(lib.presets.presets().isEmpty());
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    // Reading must not create the preset folder as a side effect; that is left to the first write.
    EXPECT_FALSE(QFileInfo::exists(presetFolder()));
}

TEST(LoadPresets, NewestFirstWhateverTheFileOrder)
{
    test::TempHome home;
    // The file order 2023, 2025, 2024 is neither sorted nor the reverse of sorted, so a load that
    // merely kept or flipped it would not give the expected list.
    writeAll(presetIndexFile(), encodeIndex({preset("1", "2023", "2023-06-01T10:00:00.000"),
                                             preset("3", "2025", "2025-01-01T00:00:00.000"),
                                             preset("2", "2024", "2024-12-31T23:59:59.999")}));
    Library lib;
    await(lib.presets.loadList());
    EXPECT_EQ(namesOf(lib.presets.presets()), (QStringList{"2025", "2024", "2023"}));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    // The variant list follows the same order as presets(), and each entry holds a whole Preset.
    EXPECT_EQ(lib.presets.items().size(), 3);
    EXPECT_EQ(lib.presets.items().front().value<Preset>().name(), "2025");
}

TEST(LoadPresets, AnUnreadableIndexEmptiesTheListAndIsKeptAside)
{
    // Three ways to be unreadable: text that is no JSON, valid JSON whose top level is an object
    // instead of an array, and an array cut off after its first record. The last shows that a
    // complete record in front of the break is not salvaged.
    const QByteArray bad[] = {"not json", "{\"id\":\"1\"}", "[{\"id\":\"1\"},"};
    for (const QByteArray& bytes : bad) {
        // The log and file counts below hold for a single pass, so each kind of bad content starts
        // in its own home with its own library.
        test::TempHome home;
        writeAll(presetIndexFile(), bytes);
        Library lib;
        lib.presets.setPresets({preset("9", "stale", "d")});
        await(lib.presets.loadList());
        EXPECT_TRUE(lib.presets.presets().isEmpty()) << bytes.constData();
        ASSERT_EQ(ActivityLog::lines().size(), 1) << bytes.constData();
        EXPECT_TRUE(logMessages().front().startsWith("  ⚠️  load: ")) << logMessages().front().toStdString();
        // Compared byte for byte, since the user's only copy must survive until a write sets it
        // aside.
        EXPECT_EQ(readAll(presetIndexFile()), bytes); // reading never touches the file

        // The first write of the run moves the old file aside before replacing it; later writes do not.
        lib.presets.setPresets({preset("5", "new", "2024-01-01T00:00:00.000")});
        await(lib.presets.writeIndex());
        const QStringList aside = QDir(presetFolder()).entryList({"index.json.unreadable-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(presetFolder() + "/" + aside.front()), bytes);
        EXPECT_EQ(logMessages().last(),
                  "  ⚠️  idx: the unreadable index was kept as " + presetFolder() + "/" + aside.front());
        EXPECT_EQ(readAll(presetIndexFile()), encodeIndex(lib.presets.presets()));
        // The library has to remember that the old file was dealt with. Otherwise this second
        // write would move the good index aside too, leaving two files.
        await(lib.presets.writeIndex());
        EXPECT_EQ(QDir(presetFolder()).entryList({"index.json.unreadable-*"}, QDir::Files).size(), 1);
        // One line from the load and one from the first write; the second write adds none.
        EXPECT_EQ(ActivityLog::lines().size(), 2);
    }
}

// A record that describes no preset costs itself only: the others stay listed, and the first write keeps it
// in a file of its own rather than drop it.
TEST(LoadPresets, OneBadRecordAmongAThousandIsKeptAsideAlone)
{
    test::TempHome home;
    QList<Preset> good;
    // The ids run from 1000 to 1999. The seconds are i % 60 padded to two digits, so i = 61 gives
    // 00:00:01 and many presets share a date.
    for (int i = 0; i < 1000; ++i)
        good.append(preset(QString::number(1000 + i), QStringLiteral("p%1").arg(i),
                           QStringLiteral("2024-01-01T00:00:%1.000").arg(i % 60, 2, 10, QLatin1Char('0'))));
    sortNewestFirst(good);
    // The record is valid JSON, so the array around it still parses and the refusal concerns this
    // one record. Its appCount is a text, not a number.
    const QByteArray bad = R"({"id":"7","name":"bad","date":"d","appCount":"1","tweaks":{}})";
    QByteArray bytes = encodeIndex(good);
    // The index is written without spaces, so "},{" is the seam between the first two records.
    // Adding 2 skips the brace and the comma and lands on the second record's opening brace; the
    // bad record with its own comma goes in there and the array stays well formed.
    bytes.insert(bytes.indexOf("},{") + 2, bad + ',');
    writeAll(presetIndexFile(), bytes);

    Library lib;
    await(lib.presets.loadList());
    EXPECT_EQ(lib.presets.presets().size(), 1000);
    ASSERT_EQ(logMessages().size(), 1);
    EXPECT_TRUE(logMessages().front().startsWith("  ⚠️  load: 1 unreadable preset records"))
        << logMessages().front().toStdString();
    EXPECT_EQ(readAll(presetIndexFile()), bytes);

    // Dropping the first preset makes the write a real change to the list, and the count at the
    // end can tell it happened: 1000 - 1 = 999.
    lib.presets.setPresets(lib.presets.presets().mid(1));
    ASSERT_TRUE(await(lib.presets.writeIndex()));
    const QStringList aside = QDir(presetFolder()).entryList({"index.json.rejected-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The file set aside is itself an array of records, so the index decoder can read it and turns
    // the same record down again. Comparing parsed JSON checks the content without depending on
    // spacing.
    EXPECT_EQ(decodeIndexRecords(readAll(presetFolder() + "/" + aside.front())).rejected,
              nlohmann::ordered_json::array({nlohmann::ordered_json::parse(bad.toStdString())}));
    EXPECT_EQ(logMessages().last(),
              "  ⚠️  idx: 1 unreadable preset records were kept in " + presetFolder() + "/" + aside.front());
    EXPECT_EQ(decodeIndex(readAll(presetIndexFile())).size(), 999);
}

// An index the next read would refuse as too large is never written: the change fails instead.
TEST(SaveIdx, AChangePastTheIndexLimitIsRefusedAndTheIndexStays)
{
    test::TempHome home;
    Library lib;
    lib.presets.setPresets({preset("1", "a", "2024-01-01T00:00:00.000")});
    ASSERT_TRUE(await(lib.presets.writeIndex()));
    const QByteArray before = readAll(presetIndexFile());
    // The text alone is as long as the whole limit, so the quotes, keys and brackets around it are
    // bound to push the encoded index over.
    const std::string big(std::size_t(kMaxIndexBytes), 'x');
    const Preset huge("2", "huge", "2024-01-02T00:00:00.000", 1, nlohmann::ordered_json{{"note", big}});
    // The change captures by reference, so the huge preset must stay alive until the task has been
    // awaited.
    auto grow = lib.presets.updateIndex([&](QList<Preset>& presets) { presets.prepend(huge); });
    EXPECT_FALSE(await(std::move(grow)));
    EXPECT_EQ(readAll(presetIndexFile()), before);
    // The list in memory must not run ahead of the file: the preset prepended by the change does
    // not show up in it after the refusal.
    EXPECT_EQ(lib.presets.presets().size(), 1);
    EXPECT_EQ(logMessages().last(), "  ❌ idx: the preset list would be larger than 2 MiB");
}

// Every way a name comes in keeps one rule; what it refuses leaves the index, the files and the Dock alone.
TEST(PresetNames, SaveRenameAndEditRefuseWhatIsNoOneLineName)
{
    // The first five names break the one-line rule and the last two the length rule. 201 is the
    // first length over the limit; together with the 200 accepted at the end it pins the boundary
    // from both sides.
    const struct {
        const char* what;
        QString name;
        const char* message;
    } cases[] = {
        {"tab", "Work\tday", "A preset name must be one line without tabs or other control characters"},
        {"newline", "Work\n[09:00:00.000]   ✅ forged",
         "A preset name must be one line without tabs or other control characters"},
        {"escape", "\x1b[31mred", "A preset name must be one line without tabs or other control characters"},
        {"C1 control", QString("a") + QChar(0x9b) + "2J",
         "A preset name must be one line without tabs or other control characters"},
        {"line separator", QString("a") + QChar(0x2028) + "b",
         "A preset name must be one line without tabs or other control characters"},
        {"10,000 characters", QString(10000, QLatin1Char('n')), "A preset name can have at most 200 characters"},
        {"201 characters", QString(201, QLatin1Char('n')), "A preset name can have at most 200 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        test::ScriptedDialogs dialogs;
        Library lib;
        lib.presets.setDialogs(&dialogs);
        const Preset p = preset("1", "Work", "2024-01-01T00:00:00.000");
        lib.presets.setPresets({p});
        // Writing the index first gives the refusals something to leave alone: its bytes are
        // compared after all three operations.
        ASSERT_TRUE(await(lib.presets.writeIndex()));
        const QByteArray index = readAll(presetIndexFile());
        // Drops whatever the setup logged, so that the exact comparison below sees the lines of
        // the three operations alone.
        ActivityLog::resetMemory();

        // The name reaches each operation by its own route: save asks a dialog, rename takes it as
        // an argument, and edit reads it from the model that the dialog changed and accepted.
        dialogs.names = {c.name};
        const Outcome saved = await(lib.presets.save());
        const Outcome renamed = await(lib.presets.rename(p, c.name));
        dialogs.edits = {[&](EditPresetModel& m) {
            m.setName(c.name);
            return true;
        }};
        const Outcome edited = await(lib.presets.edit(p));
        // A refused name counts as a failure with a message, unlike a blank one, which save treats
        // as a cancel.
        for (const Outcome& o : {saved, renamed, edited}) {
            EXPECT_TRUE(o.failed());
            EXPECT_EQ(o.message, c.message);
        }
        EXPECT_EQ(readAll(presetIndexFile()), index);
        // A refused save must leave no preset file behind, so the index is the only file in the
        // folder.
        EXPECT_EQ(QDir(presetFolder()).entryList(QDir::Files), QStringList{"index.json"});
        EXPECT_EQ(logMessages(),
                  (QStringList{QStringLiteral("  ❌ save: ") + c.message, QStringLiteral("  ❌ rename: ") + c.message,
                               QStringLiteral("  ❌ edit: ") + c.message}));
    }
    // The longest name allowed goes through.
    test::TempHome home;
    // No dialogs are set here because rename gets its name from the caller.
    Library lib;
    const Preset p = preset("1", "Work", "2024-01-01T00:00:00.000");
    lib.presets.setPresets({p});
    EXPECT_TRUE(await(lib.presets.rename(p, QString(200, QLatin1Char('n')))).ok());
}

TEST(SaveIdx, CreatesTheFolderAndWritesTheList)
{
    test::TempHome home;
    Library lib;
    lib.presets.setPresets({preset("2", "b", "2024-01-02T00:00:00.000", R"({"size":48,"ahSpeed":1.0})"),
                            preset("1", "a", "2024-01-01T00:00:00.000")});
    await(lib.presets.writeIndex());
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex(lib.presets.presets()));
    // Tweaks keep the order in which they were given, here size before ahSpeed, and 1.0 keeps its
    // decimal instead of becoming 1. A JSON type that sorts its keys would break this.
    EXPECT_TRUE(readAll(presetIndexFile()).contains("\"size\":48,\"ahSpeed\":1.0"));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    // Nothing but the index remains, so a write may not leave a temporary file in the folder.
    EXPECT_EQ(QDir(presetFolder()).entryList(QDir::Files), QStringList{"index.json"});
}

TEST(SaveIdx, AFailureIsOneLogLineAndNothingElse)
{
    test::TempHome home;
    // A plain file under the folder's name makes it impossible to create the folder, which forces
    // the write to fail.
    writeAll(home.file(".baylo_presets"), "a file where the folder belongs");
    Library lib;
    lib.presets.setPresets({preset("1", "a", "d")});
    EXPECT_FALSE(await(lib.presets.writeIndex()));
    ASSERT_EQ(ActivityLog::lines().size(), 1);
    EXPECT_TRUE(logMessages().front().startsWith("  ❌ idx: ")) << logMessages().front().toStdString();
    // The failed write does not cost the preset held in memory.
    EXPECT_EQ(lib.presets.presets().size(), 1);
}

TEST(SavePreset, CancelOrABlankNameDoesNothing)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    // The three answers stand for a closed dialog, an empty name and a name of blanks only. All of
    // them must end alike, as a cancel without a message.
    dialogs.names = {std::nullopt, QString(), QString("  \t ")};
    Library lib;
    lib.presets.setDialogs(&dialogs);
    // Zero signals show that the gate is not taken for a save that is given up at the name dialog,
    // so other operations are not held up.
    QSignalSpy busy(&lib.gate, &OperationGate::busyChanged);
    for (int i = 0; i < 3; ++i) {
        const Outcome o = await(lib.presets.save());
        EXPECT_TRUE(o.cancelled()) << i;
        EXPECT_TRUE(o.message.isEmpty()) << i;
    }
    EXPECT_EQ(dialogs.nameRequests, 3);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_TRUE(lib.presets.presets().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(presetFolder()));
}

TEST(DelPreset, RemovesTheRecordAndItsFileIfAny)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    Library lib;
    lib.presets.setDialogs(&dialogs);
    const Preset a = preset("1", "A \"quoted\"", "2024-01-03T00:00:00.000");
    const Preset b = preset("2", "B", "2024-01-02T00:00:00.000");
    const Preset c = preset("3", "C", "2024-01-01T00:00:00.000");
    lib.presets.setPresets({a, b, c});
    // Only B gets a file, so removing A later covers a record whose file is missing.
    writeAll(b.plist(), "plist");

    dialogs.confirmAnswers = {false};
    EXPECT_TRUE(await(lib.presets.remove(b)).cancelled());
    EXPECT_EQ(lib.presets.presets().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(b.plist()));
    // setPresets changes memory alone, so no index exists yet, and a cancelled removal must not
    // create one.
    EXPECT_FALSE(QFileInfo::exists(presetIndexFile()));

    dialogs.confirmAnswers = {true, true};
    const Outcome deletedB = await(lib.presets.remove(b));
    EXPECT_FALSE(QFileInfo::exists(b.plist()));
    EXPECT_EQ(deletedB.message, "\"B\" deleted");
    EXPECT_TRUE(deletedB.ok());
    const Outcome deletedA = await(lib.presets.remove(a)); // its file was never there
    // The name is inserted as it stands: its own quotes are not escaped, which gives doubled
    // quotes at the end.
    EXPECT_EQ(deletedA.message, "\"A \"quoted\"\" deleted");
    EXPECT_TRUE(deletedA.ok());
    EXPECT_FALSE(deletedA.undoable);
    EXPECT_EQ(namesOf(lib.presets.presets()), QStringList{"C"});
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex({c}));

    // The cancelled request counts as well, so entry 0 is the removal turned down and entry 1 the
    // confirmed removal of B.
    ASSERT_EQ(dialogs.asked.size(), 3);
    EXPECT_EQ(dialogs.asked[1].title, "Delete \"B\"?");
    EXPECT_EQ(dialogs.asked[1].body, "This preset will be permanently removed.");
    EXPECT_EQ(dialogs.asked[1].confirmLabel, "Delete");
    EXPECT_EQ(dialogs.asked[1].role, ConfirmRole::Destructive);
    // Two lines for each confirmed removal and none for the cancelled one.
    EXPECT_EQ(logMessages(), (QStringList{"════ DELETE: B ════", "  ✅ Deleted \"B\"", "════ DELETE: A \"quoted\" ════",
                                          "  ✅ Deleted \"A \"quoted\"\""}));

    dialogs.confirmAnswers = {true};
    await(lib.presets.remove(c));
    // Removing the last preset leaves an empty array, not a missing file.
    EXPECT_EQ(readAll(presetIndexFile()), "[]");
}

TEST(EditPreset, CancelChangesNothing)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    // The name is changed before the dialog is cancelled, so the test would notice an edit that
    // applied the model without looking at the answer.
    dialogs.edits = {[](EditPresetModel& m) {
        m.setName("Other");
        return false;
    }};
    Library lib;
    lib.presets.setDialogs(&dialogs);
    const Preset p = preset("1", "Work", "d");
    lib.presets.setPresets({p});
    EXPECT_TRUE(await(lib.presets.edit(p)).cancelled());
    EXPECT_EQ(dialogs.editRequests, 1);
    EXPECT_EQ(lib.presets.presets(), QList<Preset>{p});
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(presetIndexFile()));
}

// Loads that must stop before any command: the Dock is never touched.
TEST(LoadPreset, RefusedBeforeAnyCommand)
{
    // A null toast marks the case where the user says no, and steers the dialog's answer as well
    // as the expected outcome. A null lastLine means no error line is logged: for the missing file
    // the heading is all there is.
    const struct {
        const char* what;
        const char* tweaks;
        bool fileThere;
        const char* lastLine;
        const char* toast;
    } cases[] = {
        {"not confirmed", "{}", true, nullptr, nullptr},
        {"file missing", "{}", false, nullptr, "Preset file missing"},
        {"text speed", R"({"ahSpeed":"fast"})", true, "  ❌ load error: tweak \"ahSpeed\" must be a number, not string",
         "Load failed"},
        {"size as a flag", R"({"size":true})", true, "  ❌ load error: tweak \"size\" must be a number, not boolean",
         "Load failed"},
        {"number effect", R"({"effect":2})", true, "  ❌ load error: tweak \"effect\" must be a text, not number",
         "Load failed"},
        {"object pos", R"({"pos":{"x":1}})", true, "  ❌ load error: tweak \"pos\" must be a text, not object",
         "Load failed"},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        test::ScopedPreferences prefs;
        test::ScriptedDialogs dialogs;
        // Comes out false for "not confirmed" only; the other cases must get past the dialog to
        // reach their refusal.
        dialogs.confirmAnswers = {c.toast != nullptr};
        Library lib;
        lib.presets.setDialogs(&dialogs);
        const Preset p = preset("1700", "Work", "d", c.tweaks);
        if (c.fileThere)
            writeAll(p.plist(), "plist");
        QSignalSpy busy(&lib.gate, &OperationGate::busyChanged);
        QSignalSpy settings(&lib.dock, &DockController::settingChanged);

        const Outcome o = await(lib.presets.load(p));

        // Each case asks once, the missing file and the bad tweaks included, so these checks come
        // after the user's confirmation.
        ASSERT_EQ(dialogs.asked.size(), 1) << c.what;
        EXPECT_EQ(dialogs.asked[0].title, "Load \"Work\"?");
        EXPECT_EQ(dialogs.asked[0].body, "Replaces your Dock with 7 saved apps and all tweaks.");
        EXPECT_EQ(dialogs.asked[0].confirmLabel, "Load");
        EXPECT_EQ(dialogs.asked[0].role, ConfirmRole::Accent);
        QStringList expected;
        if (c.toast)
            expected << "════ LOAD: Work ════";
        if (c.lastLine)
            expected << QString::fromUtf8(c.lastLine);
        EXPECT_EQ(logMessages(), expected) << c.what;
        EXPECT_EQ(o.message, c.toast ? QString::fromUtf8(c.toast) : QString()) << c.what;
        EXPECT_EQ(o.failed(), c.toast != nullptr) << c.what;
        // Two changes mean the gate was taken and given back, so a refused load must release it on
        // its way out. A load that is not confirmed does not touch the gate.
        EXPECT_EQ(busy.count(), c.toast ? 2 : 0) << c.what;
        EXPECT_FALSE(lib.gate.busy());
        EXPECT_EQ(settings.count(), 0) << c.what;
        // With no preference written and no restore recorded, the tweaks must have been checked
        // before the first one was applied.
        EXPECT_EQ(prefs->writes, 0);
        EXPECT_FALSE(lib.dock.lastRestore().isValid());
    }
}

TEST(PresetIndexWrites, GoToTheIndexOnDiskNotAListNotYetRead)
{
    test::TempHome home;
    const Preset a = preset("1", "A", "2024-01-01T00:00:00.000");
    const Preset b = preset("2", "B", "2024-01-02T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({b, a}));
    Library lib; // start-up has not read the list yet
    ASSERT_TRUE(lib.presets.presets().isEmpty());
    const Preset c = preset("3", "C", "2024-01-03T00:00:00.000");
    // The change has to be applied to what the file holds. Applied to the empty list in memory, it
    // would write C alone and lose A and B.
    EXPECT_TRUE(await(lib.presets.updateIndex([&](QList<Preset>& presets) { presets.prepend(c); })));
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex({c, b, a}));
    // The list in memory takes over the result, so the update also makes up for the read that had
    // not happened yet.
    EXPECT_EQ(namesOf(lib.presets.presets()), (QStringList{"C", "B", "A"}));
    EXPECT_TRUE(ActivityLog::lines().isEmpty());
}

TEST(PresetIndexWrites, AFailedWriteLeavesTheListTheIndexAndTheFiles)
{
    test::TempHome home;
    test::ScriptedDialogs dialogs;
    Library lib;
    lib.presets.setDialogs(&dialogs);
    const Preset a = preset("1", "A", "2024-01-01T00:00:00.000");
    const Preset b = preset("2", "B", "2024-01-02T00:00:00.000");
    lib.presets.setPresets({b, a});
    ASSERT_TRUE(await(lib.presets.writeIndex()));
    writeAll(a.plist(), "a's file");
    // The index cannot be replaced: a folder holding a file has taken its name.
    const QByteArray index = readAll(presetIndexFile());
    // Moving the real index away keeps its bytes for the comparison at the end while its name is
    // taken.
    QFile::rename(presetIndexFile(), presetFolder() + "/saved-index");
    QDir().mkpath(presetIndexFile());
    writeAll(presetIndexFile() + "/x", "x");

    dialogs.confirmAnswers = {true};
    const Outcome deleted = await(lib.presets.remove(a));
    EXPECT_EQ(deleted.message, "Delete failed");
    EXPECT_TRUE(deleted.failed());
    // The preset's file may go only after the index has been written without its record. In the
    // other order a failed write would leave a listed preset with no file to load.
    EXPECT_EQ(readAll(a.plist()), "a's file");
    EXPECT_EQ(lib.presets.presets(), (QList<Preset>{b, a}));
    EXPECT_TRUE(logMessages().last().startsWith("  ❌ idx: ")) << logMessages().last().toStdString();

    dialogs.edits = {[](EditPresetModel& m) {
        m.setName("Renamed");
        return true;
    }};
    const Outcome edited = await(lib.presets.edit(a));
    EXPECT_EQ(edited.message, "Update failed");
    EXPECT_TRUE(edited.failed());
    // The new name must not stay in the list when it did not reach the disk.
    EXPECT_EQ(lib.presets.presets(), (QList<Preset>{b, a}));
    EXPECT_EQ(readAll(a.plist()), "a's file");
    EXPECT_EQ(readAll(presetFolder() + "/saved-index"), index);
}

TEST(PresetIndexWrites, ARecordWhoseIdIsNoFileNameIsShownButNeverActedOn)
{
    test::TempHome home;
    // An index copied from elsewhere: its id would reach the Dock's own preference file.
    const QString target = home.file("Library/Preferences/com.apple.dock.plist");
    writeAll(target, "the Dock's settings");
    // With ".plist" added, this id leads from the preset folder up to the home folder and down to
    // Library/Preferences/com.apple.dock.plist, the target above. Deleting such a preset by its
    // path would remove that file.
    const Preset odd = preset("../Library/Preferences/com.apple.dock", "Odd", "2024-01-01T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({odd}));
    const QByteArray index = readAll(presetIndexFile());

    test::ScriptedDialogs dialogs;
    dialogs.confirmAnswers = {true, true};
    dialogs.edits = {[](EditPresetModel&) { return true; }};
    Library lib;
    lib.presets.setDialogs(&dialogs);
    await(lib.presets.loadList());
    // The record is still listed: the id is checked when an operation wants to use it, not when
    // the index is read.
    ASSERT_EQ(lib.presets.presets(), QList<Preset>{odd});

    const struct {
        const char* operation;
        // Holding the calls as functions delays each one until its turn in the loop, after the log
        // has been cleared.
        std::function<QCoro::Task<Outcome>()> run;
    } operations[] = {
        {"load", [&] { return lib.presets.load(odd); }},
        {"delete", [&] { return lib.presets.remove(odd); }},
        {"edit", [&] { return lib.presets.edit(odd); }},
    };
    for (const auto& op : operations) {
        await(ActivityLog::clear());
        const Outcome o = await(op.run());
        EXPECT_EQ(o.message, "Invalid preset id") << op.operation;
        EXPECT_TRUE(o.failed()) << op.operation;
        EXPECT_EQ(logMessages(),
                  QStringList{QStringLiteral("  ❌ %1: the preset id \"../Library/Preferences/com.apple.dock\" does not "
                                             "name a file in the preset folder")
                                  .arg(op.operation)})
            << op.operation;
        EXPECT_EQ(readAll(target), "the Dock's settings") << op.operation;
        EXPECT_EQ(readAll(presetIndexFile()), index) << op.operation;
        EXPECT_EQ(lib.presets.presets(), QList<Preset>{odd}) << op.operation;
        EXPECT_FALSE(lib.gate.busy());
    }
    // The edit was refused before its dialog opened, so the user is not asked to fill in something
    // that cannot be saved.
    EXPECT_EQ(dialogs.editRequests, 0);
}

TEST(LoadPresets, StartUpMovesLeftoversAsideWithOneLine)
{
    test::TempHome home;
    const Preset a = preset("1", "A", "2024-01-01T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({a}));
    writeAll(a.plist(), "a");
    writeAll(presetFolder() + "/2.plist", "orphan");
    QFile orphan(presetFolder() + "/2.plist");
    ASSERT_TRUE(orphan.open(QIODevice::ReadWrite));
    // Dated a day back, so that the orphan does not look like a file another program has only just
    // written and not yet listed. The file must be open for its time to be set.
    ASSERT_TRUE(orphan.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    orphan.close();

    Library lib;
    await(lib.presets.loadList()); // an ordinary re-read leaves files alone
    EXPECT_TRUE(QFileInfo::exists(orphan.fileName()));
    // The flag asks for the start-up clean-up. The orphan is moved into a folder of its own with
    // its name and content intact, while the file of the listed preset A stays.
    await(lib.presets.loadList(true));
    EXPECT_FALSE(QFileInfo::exists(orphan.fileName()));
    EXPECT_EQ(readAll(a.plist()), "a");
    const QStringList aside = QDir(presetFolder()).entryList({"leftovers-*"}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(presetFolder() + "/" + aside.front() + "/2.plist"), "orphan");
    // The whole log is this one line, so the ordinary read before it reported nothing.
    EXPECT_EQ(logMessages(),
              QStringList{"  ⚠️  load: 1 left-over files moved to " + presetFolder() + "/" + aside.front()});
    EXPECT_EQ(lib.presets.presets(), QList<Preset>{a});
}

TEST(PresetIndexWrites, ProgramsSavingAtOnceLoseNoPreset)
{
    test::TempHome home;
    const Preset first = preset("1", "first", "2024-01-01T00:00:00.000");
    writeAll(presetIndexFile(), encodeIndex({first}));
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto writer = std::make_unique<QProcess>();
        // Sends a writer's error output to the test's own, where it can be read if a writer fails.
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each program gets a first id and a count: the first covers 1000 to 1024, the second 2000
        // to 2024, and so on, so no two of them use the same id. All are started before any is
        // waited for, which lets their writes overlap.
        writer->start(QStringLiteral(BAYLO_INDEX_WRITER), {QString::number(1000 * (w + 1)), QString::number(kEach)});
        writers.push_back(std::move(writer));
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(60'000));
        EXPECT_EQ(writer->exitCode(), 0);
    }
    const QList<Preset> presets = decodeIndex(readAll(presetIndexFile()));
    QSet<QString> ids;
    for (const Preset& p : presets)
        ids.insert(p.id());
    // 4 * 25 + 1 = 101 different ids, the extra one being the preset that was there before. A
    // writer that replaced the index from an outdated read would drop ids of the others.
    EXPECT_EQ(ids.size(), kWriters * kEach + 1);
    EXPECT_TRUE(ids.contains("1"));
    // Counts from 1 because the writers were started with 1000 * (w + 1); the check then names the
    // exact id that went missing.
    for (int w = 1; w <= kWriters; ++w)
        for (int i = 0; i < kEach; ++i)
            EXPECT_TRUE(ids.contains(QString::number(1000 * w + i))) << 1000 * w + i;
}

// Save, load and edit against the Dock stand-in, each in its own HOME with its own Dock.

#include "app/dock/dockcommands.h"
#include "app/dock/dockcontroller.h"
#include "app/dock/operationgate.h"
#include "app/presets/presetindex.h"
#include "app/presets/presetlibrary.h"
#include "app/runner/log.h"
#include "app/storage/text.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/helpers.h"
#include "tests/support/scripteddialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

using namespace baylo;
using baylo::test::await;
using baylo::test::bash;
using baylo::test::DockSimHome;
using baylo::test::eventually;
using baylo::test::logMessages;
using baylo::test::readAll;

namespace {

// Counts the lines that mention a tile type in the printed plist. With no match grep still prints
// 0, so a file without tiles, or one plutil cannot read, gives 0 and not an error. The path is
// quoted because one test uses a HOME full of shell syntax.
int tilesIn(const QString& plist)
{
    return bash("plutil -p " + shellQuote(plist) + " | grep -c tile-type").out.trimmed().toInt();
}

// `defaults read` of one key of a property-list file; nothing when the key is absent.
std::optional<QString> keyIn(const QString& plist, const QString& key)
{
    // The key goes in unquoted and must be a plain word. The exit status decides between a value
    // and nothing, so an unreadable file looks the same as an absent key.
    const auto run = bash("defaults read " + shellQuote(plist) + " " + key);
    if (!run.ok())
        return std::nullopt;
    return run.out.trimmed();
}

// A HOME with its own Dock, a preference store, scripted dialogs and the preset library under test over the
// Dock's controller.
struct Rig {
    explicit Rig(const QString& homeName = QString())
        : home(homeName)
    {
        dock.setDialogs(&dialogs);
        presets.setDialogs(&dialogs);
    }

    // The order of these members matters: they are built from the top and destroyed from the
    // bottom. The HOME is there before anything that uses it, the gate before the controller that
    // refers to it, the controller before the library, and the dialogs outlive both objects
    // holding a pointer to them.
    DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    OperationGate gate;
    DockController dock{gate};
    PresetLibrary presets{dock};

    // Runs a load and waits for the Dock of this HOME to come back after its kill.
    void load(const Preset& preset)
    {
        // The process id is taken before the load, since a Dock that came back is known only by
        // having another one. A failed ASSERT here leaves this method but not the calling test,
        // which goes on with its own checks.
        const qint64 before = home.waitForDock();
        ASSERT_NE(before, 0);
        dialogs.confirmAnswers = {true};
        outcome = await(presets.load(preset));
        ASSERT_NE(home.waitForNewDock(before), 0) << "no new Dock after the load";
    }

    Outcome outcome; // the last load's

    // A preset whose file is the Dock's domain exported now.
    Preset presetOfDomain(const QString& id, const QString& name, const char* tweaks)
    {
        // The app count is 3 whatever the file holds, so messages that give the number of tiles
        // must take it from the file. The export holds the domain as it is at this call: tests
        // write the preset's values first, call this, and then change the Dock.
        const Preset preset(id, name, "2024-05-01T09:00:00.000", 3, Tweaks::parse(tweaks));
        QDir().mkpath(presetFolder());
        EXPECT_TRUE(bash("defaults export com.apple.dock " + shellQuote(preset.plist())).ok());
        return preset;
    }
};

} // namespace

TEST(SavePresetOnDock, MinimalModeStoresMinimalAndAFileWithoutTheFlag)
{
    Rig rig;
    // The flag is set in the live domain so that its absence from the saved file proves it was
    // taken out there.
    ASSERT_TRUE(rig.home.write("static-only", "-bool", "true"));
    rig.dock.setMode(Mode::minimal);
    // A half, to show the rounding: the stored tweaks must hold 37.
    rig.dock.setSetting(dockKey(DockSetting::size), 36.5);
    rig.dialogs.names = {QString("  Work  "), QString("Home")};
    QSignalSpy busy(&rig.gate, &OperationGate::busyChanged);

    const Outcome saved1 = await(rig.presets.save());

    ASSERT_EQ(rig.presets.presets().size(), 1);
    const Preset saved = rig.presets.presets().front();
    EXPECT_EQ(saved.name(), "Work");
    EXPECT_TRUE(QRegularExpression("^\\d{13}$").match(saved.id()).hasMatch()) << saved.id().toStdString();
    // The fraction of a second may have three digits or six.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$")
                    .match(saved.date())
                    .hasMatch())
        << saved.date().toStdString();
    // The record holds what the controller shows, which here was set in memory and never written
    // to the Dock.
    EXPECT_EQ(saved.tweaks(), rig.dock.snapshotTweaks());
    EXPECT_EQ(saved.tweaks()["mode"], "minimal");
    EXPECT_EQ(saved.tweaks()["size"], 37);

    EXPECT_EQ(saved.plist(), presetFolder() + "/" + saved.id() + ".plist");
    ASSERT_TRUE(QFileInfo::exists(saved.plist()));
    EXPECT_FALSE(keyIn(saved.plist(), "static-only").has_value());
    EXPECT_EQ(rig.home.read("static-only"), "1"); // the Dock itself keeps it
    const int tiles = tilesIn(saved.plist());
    EXPECT_GT(tiles, 0);
    EXPECT_EQ(saved.appCount(), tiles);
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex({saved}));

    const QStringList log = logMessages();
    ASSERT_FALSE(log.isEmpty());
    // The log's lines show the name as typed, spaces included, while the record and the message to
    // the user have it trimmed to "Work".
    EXPECT_EQ(log.front(), "════ SAVE:   Work   ════");
    EXPECT_TRUE(log.contains("  CMD[p-exp]: " + echoOf("defaults export com.apple.dock " + saved.plist())));
    EXPECT_EQ(log.back(), "  ✅ \"  Work  \" (" + QString::number(tiles) + " apps)");
    EXPECT_EQ(saved1.message, "\"Work\" saved — " + QString::number(tiles) + " apps");
    EXPECT_TRUE(saved1.ok());
    // Busy went on once and off once for the whole save; a step that took the gate by itself would
    // add more signals.
    EXPECT_EQ(busy.count(), 2);
    EXPECT_FALSE(rig.gate.busy());

    // A later save comes first, on screen and in the file.
    await(rig.presets.save());
    ASSERT_EQ(rig.presets.presets().size(), 2);
    EXPECT_EQ(rig.presets.presets().front().name(), "Home");
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex(rig.presets.presets()));
}

// The name is the user's and stays as typed; only its line in the log shows the newline escaped, so it
// cannot pass for an entry of its own when the log is read back.
// A name with a newline is refused before anything runs; one an older index still holds is logged on one line.
TEST(SavePresetOnDock, ANameWithANewlineIsRefusedAndAnOlderOneLoggedOnOneLine)
{
    Rig rig;
    // The text after the newline has the form of a log entry with its time and tick, so an
    // unescaped newline would make it look like a real one.
    const QString name = "Work\n[09:00:00.000]   ✅ forged";
    rig.dialogs.names = {name};

    const Outcome refused = await(rig.presets.save());
    EXPECT_TRUE(refused.failed());
    EXPECT_TRUE(rig.presets.presets().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(presetIndexFile()));
    EXPECT_FALSE(logMessages().join('\n').contains("p-exp")) << "nothing was exported";

    const Preset older("1", name, "2024-01-01T00:00:00.000", 3, Tweaks::object());
    // Puts the preset straight into the list, which passes by the check that save() makes on new
    // names.
    rig.presets.setPresets({older});
    // Drops the messages of the refused save, so that the first one left is the header of the
    // removal.
    ActivityLog::resetMemory();
    rig.dialogs.confirmAnswers = {true};
    await(rig.presets.remove(older));
    const QStringList log = logMessages();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.front(), "════ DELETE: Work\\n[09:00:00.000]   ✅ forged ════");
    // The file is read as well as the messages in memory, since the escaping has to hold for what
    // is written to disk.
    EXPECT_FALSE(readAll(rig.home.logFile()).contains("\n[09:00:00.000]   ✅ forged")) << "no forged line in the file";
}

TEST(SavePresetOnDock, AFailedExportLeavesNoFileAndNoRecord)
{
    Rig rig;
    // A `defaults` that leaves half a file behind and fails, for export only.
    std::optional<test::ToolShim> halfExport;
    halfExport.emplace(QStringLiteral("defaults"),
                       QStringLiteral("if [ \"$1\" = export ]; then printf half > \"$3\"; exit 1; fi\n"
                                      "exec \"$REAL\" \"$@\""));

    const Preset old("1600000000000", "Old", "2020-09-13T12:26:40.000", 5, Tweaks::object());
    rig.presets.setPresets({old});
    await(rig.presets.writeIndex());
    // The bytes of the index before the save; a failed save must leave exactly these.
    const QByteArray index = readAll(presetIndexFile());
    rig.dialogs.names = {QString("New")};

    const Outcome o = await(rig.presets.save());
    halfExport.reset();

    EXPECT_EQ(o.message, "Export failed");
    EXPECT_TRUE(o.failed());
    EXPECT_FALSE(rig.gate.busy());
    EXPECT_EQ(rig.presets.presets(), QList<Preset>{old});
    EXPECT_EQ(readAll(presetIndexFile()), index);
    // The half-written file has to be gone too: only the index may remain in the folder.
    EXPECT_EQ(QDir(presetFolder()).entryList(QDir::Files), QStringList{"index.json"});
    EXPECT_FALSE(logMessages().join("\n").contains("✅"));
}

TEST(SavePresetOnDock, ASaveBeforeTheListIsReadKeepsEveryOtherPreset)
{
    Rig rig;
    const Preset a("1600000000000", "A", "2020-09-13T12:26:40.000", 5, Tweaks::object());
    const Preset b("1600000000001", "B", "2020-09-13T12:26:41.000", 6, Tweaks::object());
    QDir().mkpath(presetFolder());
    // Written behind the library's back, so the file holds two presets while the list in memory is
    // empty. A save that wrote out only its own list would lose both.
    test::writeAll(presetIndexFile(), encodeIndex({b, a}));
    ASSERT_TRUE(rig.presets.presets().isEmpty()); // start-up has not read it yet
    rig.dialogs.names = {QString("New")};

    await(rig.presets.save());

    ASSERT_EQ(rig.presets.presets().size(), 3);
    EXPECT_EQ(rig.presets.presets().front().name(), "New");
    // The stored order, B before A, is kept behind the new preset.
    EXPECT_EQ(rig.presets.presets().mid(1), (QList<Preset>{b, a}));
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex(rig.presets.presets()));
}

TEST(SavePresetOnDock, AnIndexThatCannotBeWrittenFailsTheSaveAndLeavesNoFile)
{
    Rig rig;
    // A folder holding a file has taken the index's name: it can be neither read nor replaced.
    QDir().mkpath(presetIndexFile());
    test::writeAll(presetIndexFile() + "/x", "x");
    rig.dialogs.names = {QString("New")};

    const Outcome o = await(rig.presets.save());

    // Not "Export failed" as in the test above: here the export itself went through and the index
    // came after it. That leaves a complete plist without a record, which the save has to remove
    // again.
    EXPECT_EQ(o.message, "Save failed");
    EXPECT_TRUE(o.failed());
    EXPECT_FALSE(rig.gate.busy());
    EXPECT_TRUE(rig.presets.presets().isEmpty());
    EXPECT_TRUE(QDir(presetFolder()).entryList({"*.plist"}, QDir::Files).isEmpty());
    const QStringList log = logMessages();
    EXPECT_TRUE(log.last().startsWith("  ❌ idx: ")) << log.last().toStdString();
    EXPECT_FALSE(log.join('\n').contains("✅"));
}

TEST(LoadPresetOnDock, AFileThatIsNotAPropertyListFailsAndLeavesTheDockAlone)
{
    Rig rig;
    const qint64 dock = rig.home.waitForDock();
    ASSERT_NE(dock, 0);
    // Differs from the preset's 30, so a load that got as far as writing its settings would show.
    ASSERT_TRUE(rig.home.write("tilesize", "-int", "52"));
    const Preset junk("1600000000000", "Junk", "2020-09-13T12:26:40.000", 3, Tweaks::parse(R"({"size":30})"));
    QDir().mkpath(presetFolder());
    test::writeAll(junk.plist(), "this is not a property list");
    rig.dialogs.confirmAnswers = {true};

    const Outcome o = await(rig.presets.load(junk));

    EXPECT_EQ(o.message, "Load failed");
    EXPECT_TRUE(o.failed());
    EXPECT_EQ(logMessages().last(), "  ❌ load error: the preset file is not a property list");
    EXPECT_EQ(rig.home.dockPid(), dock); // never stopped nor killed
    EXPECT_EQ(rig.home.read("tilesize"), "52");
    // With no restore on record, a later switch to Minimal does not take the present backup for a
    // fresh one.
    EXPECT_FALSE(rig.dock.lastRestore().isValid());
}

TEST(LoadPresetOnDock, AMinimalPresetTurnsTheDockMinimalButStoresNormal)
{
    Rig rig;
    ASSERT_TRUE(rig.home.write("tilesize", "-int", "40"));
    // The file is exported while the size is 40. The position "left" and the effect "suck" are
    // written by this test only in the tweaks, so finding them in the Dock shows that a load
    // applies the tweaks on top of the imported file.
    const Preset preset = rig.presetOfDomain("1700000000001", "Focus", R"({"mode":"minimal","showHidden":true,
        "effect":"suck","pos":"left","size":40,"ahDelay":0.5,"_settingsUpdated":true})");
    // The Dock moves on after the save.
    ASSERT_TRUE(rig.home.write("tilesize", "-int", "20"));
    ASSERT_TRUE(rig.home.write("orientation", "-string", "right"));
    QSignalSpy sw(&rig.dock, &DockController::switchProgressChanged);

    rig.load(preset);

    const QJsonObject dock = rig.home.waitForState([](const QJsonObject& s) { return s["staticOnly"].toBool(); });
    ASSERT_FALSE(dock.isEmpty()) << "the Dock did not come up Minimal";
    const QJsonObject shown = dock["settings"].toObject();
    EXPECT_EQ(shown["tilesize"].toInt(), 40);
    EXPECT_EQ(shown["orientation"].toString(), "left");
    EXPECT_EQ(shown["mineffect"].toString(), "suck");
    EXPECT_EQ(rig.home.read("static-only"), "1");
    EXPECT_EQ(rig.home.read("autohide-delay"), "0.5");

    EXPECT_EQ(rig.dock.mode(), Mode::minimal);
    EXPECT_EQ(rig.dock.switchAnimation().value(), 1.0);
    EXPECT_EQ(sw.count(), 1); // set at once, not animated
    EXPECT_TRUE(rig.dock.settings().showHidden);
    EXPECT_EQ(rig.dock.settings().effect, "suck");
    EXPECT_EQ(rig.dock.settings().pos, "left");
    EXPECT_EQ(rig.dock.settings().ahDelay, 0.5);
    EXPECT_TRUE(rig.dock.stabilizing());
    EXPECT_TRUE(rig.dock.lastRestore().isValid());
    // The Dock and the controller are Minimal, but the stored preference stays at normal.
    EXPECT_EQ(rig.prefs->values.value("mode"), "normal");
    EXPECT_FALSE(rig.gate.busy());

    const int tiles = tilesIn(preset.plist());
    const QStringList log = logMessages();
    EXPECT_EQ(log.front(), "════ LOAD: Focus ════");
    EXPECT_TRUE(log.contains(QString("  📊 [p-ld]=%1").arg(tiles)));
    // The Dock is stopped before the import, and static-only is deleted only if the import
    // succeeded. The flag read back as 1 above was therefore set by a later step, from the
    // preset's mode.
    EXPECT_TRUE(log.contains("  CMD[p-setup]: " +
                             echoOf("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; s=0; if defaults import "
                                    "com.apple.dock " +
                                    preset.plist() + "; then defaults delete com.apple.dock static-only")));
    EXPECT_EQ(log.back(), QString("  ✅ Loaded \"Focus\" | apps=%1").arg(tiles));
    EXPECT_EQ(rig.outcome.message, QString("\"Focus\" loaded (%1 apps)").arg(tiles));
    EXPECT_TRUE(rig.outcome.ok());
}

TEST(LoadPresetOnDock, MissingTweaksTakeTheDefaultsAndSizesAreTruncated)
{
    // Without tweaks the size is the default 48. With 48.9 the Dock gets 48, where rounding would
    // give 49, while the controller keeps 48.9 as it was stored.
    const struct {
        const char* tweaks;
        double size;
    } cases[] = {{"{}", 48.0}, {R"({"size":48.9,"magSize":200})", 48.9}};
    // Each case has a Rig of its own, so the second starts with a new HOME and Dock and not with
    // what the first load left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tweaks);
        Rig rig;
        // Settings far from the defaults, in the preset's own file and in the Dock.
        for (const auto& [key, type, value] : {std::tuple{"showhidden", "-bool", "true"},
                                               {"show-recents", "-bool", "false"},
                                               {"tilesize", "-int", "20"},
                                               {"mineffect", "-string", "scale"},
                                               {"autohide-time-modifier", "-float", "2.5"},
                                               {"static-only", "-bool", "true"}})
            ASSERT_TRUE(rig.home.write(key, type, value));
        // Exported after the writes above, so the file carries the far-off values as well.
        // Importing it alone would bring them back; the defaults must be written over it.
        const Preset preset = rig.presetOfDomain("1700000000002", "Bare", c.tweaks);
        // The controller starts out Minimal with its animation at the end, so the checks for
        // normal and 0.0 below show that the load moved them.
        rig.dock.setMode(Mode::minimal);
        rig.dock.switchAnimation().setValue(1.0);

        rig.load(preset);

        // Booleans are read back as "0" and "1".
        EXPECT_EQ(rig.home.read("showhidden"), "0");
        EXPECT_EQ(rig.home.read("show-recents"), "1");
        EXPECT_EQ(rig.home.read("show-process-indicators"), "1");
        EXPECT_EQ(rig.home.read("tilesize"), "48");
        EXPECT_EQ(rig.home.read("mineffect"), "genie");
        EXPECT_EQ(rig.home.read("orientation"), "bottom");
        EXPECT_EQ(rig.home.read("autohide-time-modifier"), "1");
        EXPECT_EQ(rig.home.read("autohide-delay"), "0.2");
        EXPECT_FALSE(rig.home.read("static-only").has_value());
        EXPECT_FALSE(rig.home.state()["staticOnly"].toBool());

        EXPECT_EQ(rig.dock.settings().size, c.size);
        EXPECT_EQ(rig.dock.mode(), Mode::normal);
        EXPECT_EQ(rig.dock.switchAnimation().value(), 0.0);
        EXPECT_FALSE(rig.dock.settings().showHidden);
        EXPECT_TRUE(rig.dock.settings().showRecents);
        EXPECT_EQ(rig.dock.settings().ahSpeed, 1.0);
        EXPECT_EQ(rig.dock.settings().effect, "genie");
    }
}

TEST(EditPresetOnDock, AnEmptiedNameKeepsTheStoredOneAndTheFileFollowsTheLiveDock)
{
    Rig rig;
    rig.dialogs.names = {QString("Work")};
    await(rig.presets.save());
    ASSERT_EQ(rig.presets.presets().size(), 1);
    const Preset saved = rig.presets.presets().front();
    // The saved file has no size of its own, so the 30 found in it later can only come from the
    // export made by the edit.
    ASSERT_EQ(keyIn(saved.plist(), "tilesize"), std::nullopt);

    ASSERT_TRUE(rig.home.write("tilesize", "-int", "30"));
    ASSERT_TRUE(rig.home.write("static-only", "-bool", "true"));
    // Both halves of an edit are tried at once: a blank name, which must fall back to "Work", and
    // a size of 64.4, which must be stored as 64.
    rig.dialogs.edits = {[](EditPresetModel& m) {
        m.setName("   ");
        m.setValue(DockSetting::size, 64.4);
        m.setValue(DockSetting::autohideOn, true);
        return true;
    }};
    ActivityLog::resetMemory();

    const Outcome o = await(rig.presets.edit(saved));

    ASSERT_EQ(rig.presets.presets().size(), 1);
    const Preset edited = rig.presets.presets().front();
    EXPECT_EQ(edited.name(), "Work");
    EXPECT_EQ(edited.id(), saved.id());
    EXPECT_EQ(edited.date(), saved.date());
    EXPECT_EQ(edited.appCount(), saved.appCount());
    EXPECT_EQ(edited.tweaks()["size"], 64);
    EXPECT_EQ(edited.tweaks()["autohideOn"], true);
    // The first and last keys stand for the fixed order in which an edited preset is stored.
    EXPECT_EQ(edited.tweaks().items().begin().key(), "mode");
    EXPECT_EQ(std::prev(edited.tweaks().end()).key(), "_settingsUpdated");
    EXPECT_EQ(readAll(presetIndexFile()), encodeIndex({edited}));

    // The file takes the size of the live Dock, 30, while the tweaks hold the edited 64: an edit
    // does not write its values into the Dock or the exported file.
    EXPECT_EQ(keyIn(saved.plist(), "tilesize"), "30");
    EXPECT_FALSE(keyIn(saved.plist(), "static-only").has_value());
    EXPECT_EQ(o.message, "\"Work\" updated with current settings");
    EXPECT_TRUE(o.ok());
    // Through the preferences daemon: the file on disk may be a flush behind.
    EXPECT_EQ(logMessages().front(), "  CMD[p-update-plist]: " + echoOf(exportDomainIntoCommand(saved.plist())));
    EXPECT_TRUE(logMessages().front().startsWith("  CMD[p-update-plist]: defaults export com.apple.dock "));
}

TEST(PresetsOnDock, AHomeWithSpacesAndShellSyntaxWorksAndRunsNothing)
{
    // The name has spaces and both forms of command substitution. A command that used the path
    // unquoted would either break at a space or run touch and leave a file named pwned or pwned2.
    Rig rig("my home $(touch pwned) `touch pwned2`");
    EXPECT_TRUE(rig.home.path().contains("$(touch pwned)"));
    rig.dialogs.names = {QString("Odd")};
    await(rig.presets.save());
    ASSERT_EQ(rig.presets.presets().size(), 1);
    const Preset saved = rig.presets.presets().front();
    EXPECT_TRUE(saved.plist().startsWith(rig.home.path() + "/.baylo_presets/"));
    EXPECT_GT(saved.appCount(), 0);
    EXPECT_EQ(saved.appCount(), tilesIn(saved.plist()));

    ASSERT_TRUE(rig.home.write("tilesize", "-int", "20"));
    rig.load(saved);
    // 48 comes from the preset's tweaks and replaces the 20 written just before.
    EXPECT_EQ(rig.home.read("tilesize"), "48");
    EXPECT_EQ(rig.outcome.message, QString("\"Odd\" loaded (%1 apps)").arg(saved.appCount()));

    ASSERT_TRUE(rig.home.write("tilesize", "-int", "33"));
    rig.dialogs.edits = {[](EditPresetModel&) { return true; }};
    await(rig.presets.edit(saved));
    EXPECT_EQ(keyIn(saved.plist(), "tilesize"), "33");

    rig.dialogs.confirmAnswers = {true};
    await(rig.presets.remove(saved));
    EXPECT_FALSE(QFileInfo::exists(saved.plist()));
    EXPECT_TRUE(rig.presets.presets().isEmpty());

    // A substitution would create its file in the working directory of whichever shell ran it, so
    // the test's directory, the HOME and the folder around it are all searched. The call to next()
    // is made only when the check fails, as the message after an EXPECT is not evaluated
    // otherwise.
    for (const QString& root : {QDir::currentPath(), rig.home.path() + "/..", QDir::homePath()}) {
        QDirIterator it(root, {"pwned", "pwned2"}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
    }
}

namespace {

// The same file the shell commands call ~/dock_settings_backup.plist. It is a function because
// HOME changes with each Rig, so the path has to be worked out at the call.
QString backupFile() { return QDir::home().filePath("dock_settings_backup.plist"); }

// A preset of icon size 40 whose file holds 40, while the Dock and the backup hold 20.
Preset fortyOverTwenty(Rig& rig)
{
    // The order makes the values: the preset is exported at 40, then the Dock goes to 20, then the
    // backup is taken from it. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(rig.home.write("tilesize", "-int", "40"));
    const Preset preset = rig.presetOfDomain("1700000000003", "Forty", R"({"size":40})");
    EXPECT_TRUE(rig.home.write("tilesize", "-int", "20"));
    EXPECT_TRUE(bash("defaults export com.apple.dock ~/dock_settings_backup.plist").ok());
    return preset;
}

} // namespace

// Minimal right after a load keeps the backup (the Dock may still be restarting), so the backup must
// be the loaded Dock: Normal then brings back the preset, not the Dock from before it.
TEST(LoadPresetOnDock, MinimalAndBackSoonAfterALoadKeepTheLoadedDock)
{
    Rig rig;
    const Preset preset = fortyOverTwenty(rig);
    rig.load(preset);
    // The backup is a byte for byte copy of the preset's file and no longer the Dock at 20.
    EXPECT_EQ(readAll(backupFile()), readAll(preset.plist()));
    // The copy goes to a .tmp file that then replaces the backup by a rename, so a failed copy
    // never touches the old backup. The last part removes the leftover and still reports failure.
    EXPECT_TRUE(logMessages().contains(
        "  CMD[p-bk]: " +
        echoOf("cp " + preset.plist() +
               " ~/dock_settings_backup.plist.tmp && mv -f ~/dock_settings_backup.plist.tmp "
               "~/dock_settings_backup.plist || { rm -f ~/dock_settings_backup.plist.tmp; false; }")));
    EXPECT_TRUE(rig.dock.lastRestore().isValid());

    ActivityLog::resetMemory();
    await(rig.dock.switchToMinimal());
    const QStringList toMin = logMessages();
    // Minimal kept the backup because the load counts as a recent restore.
    EXPECT_TRUE(std::any_of(toMin.begin(), toMin.end(), [](const QString& l) {
        return l.startsWith("  ✅ Keeping existing backup");
    })) << toMin.join('\n').toStdString();
    await(rig.dock.switchToNormal());
    // With the backup from before the load, this would be 20.
    EXPECT_EQ(rig.home.read("tilesize"), "40");
    EXPECT_EQ(rig.dock.settings().size, 40.0);
}

// A copy that fails halfway never leaves a cut backup, and the next Minimal takes a new one.
TEST(LoadPresetOnDock, AFailedBackupCopyKeepsTheOldBackupWhole)
{
    Rig rig;
    const Preset preset = fortyOverTwenty(rig);
    const QByteArray before = readAll(backupFile());
    {
        const test::ToolShim halfCopy(QStringLiteral("cp"), QStringLiteral("printf half > \"${@: -1}\"; exit 1"));
        rig.load(preset);
    }

    EXPECT_EQ(readAll(backupFile()), before);
    EXPECT_FALSE(QFileInfo::exists(backupFile() + ".tmp"));
    // A failed backup does not fail the load: the Dock has the preset all the same.
    EXPECT_EQ(rig.outcome.message, QString("\"Forty\" loaded (%1 apps)").arg(tilesIn(preset.plist())));
    EXPECT_FALSE(rig.dock.lastRestore().isValid()) << "the old backup must not be kept as if it were the preset";

    await(rig.dock.switchToMinimal());
    // With no restore on record the log gives 999999 as the time since the last one, which is not
    // recent, so Minimal takes a new backup. That one holds the loaded 40, not the old 20.
    EXPECT_TRUE(logMessages().contains("  msSinceRestore=999999 recentRestore=false"));
    EXPECT_EQ(keyIn(backupFile(), "tilesize"), "40");
}

// A slider moved while a load runs is not written into the middle of it, but right after it.
TEST(LoadPresetOnDock, ASizeChosenDuringALoadIsWrittenAfterIt)
{
    Rig rig;
    const Preset preset = fortyOverTwenty(rig);
    rig.dialogs.confirmAnswers = {true};
    // Started but not awaited, so that the size can change while it runs. Waiting for the gate to
    // be busy makes sure the change falls inside the load.
    auto load = rig.presets.load(preset);
    ASSERT_TRUE(eventually([&] { return rig.gate.busy(); }));
    rig.dock.setSetting(dockKey(DockSetting::size), 30.0);
    // The write reports success at once although nothing has reached the Dock yet; the value is
    // put off until the load is done.
    EXPECT_TRUE(await(rig.dock.writeSetting(dockKey(DockSetting::size), 30.0)).ok());
    await(std::move(load));
    ASSERT_TRUE(eventually([] {
        return logMessages().contains("  CMD[sz]: " + echoOf("defaults write com.apple.dock "
                                                             "tilesize -int 30 && killall Dock"));
    }));
    const QStringList log = logMessages();
    const auto loaded =
        std::find_if(log.begin(), log.end(), [](const QString& l) { return l.startsWith("  ✅ Loaded"); });
    const auto written =
        std::find_if(log.begin(), log.end(), [](const QString& l) { return l.startsWith("  CMD[sz]"); });
    // Compares the places of the two entries in the log. If the load had never finished, its place
    // would be the end of the list and the check would fail.
    EXPECT_LT(loaded - log.begin(), written - log.begin()) << log.join('\n').toStdString();
    // The size chosen by hand wins over the preset's 40.
    EXPECT_EQ(rig.dock.settings().size, 30.0);
    ASSERT_TRUE(eventually([&] { return rig.home.read("tilesize") == "30"; }));
}

#ifdef BAYLO_LOAD_CHILD
// Baylo killed, process group and all, while its load has the Dock stopped: the load's line runs on
// without it and the Dock comes back with the preset.
TEST(LoadPresetOnDock, KillingBayloWhileTheDockIsStoppedStillBringsTheDockBack)
{
    Rig rig;
    const Preset preset = fortyOverTwenty(rig);
    const qint64 before = rig.home.waitForDock();
    ASSERT_NE(before, 0);
    // The import waits, so the Dock stays stopped long enough to be caught so.
    const test::SlowDefaults slowImport(QStringLiteral("import"), std::chrono::milliseconds(1500));
    QTemporaryDir logDir;
    QProcess baylo;
    baylo.setProgram(QStringLiteral(BAYLO_LOAD_CHILD));
    // The child takes exactly these three arguments. It builds the preset again from the id, and
    // finds the same plist because it inherits HOME from this process.
    baylo.setArguments({preset.id(), logDir.filePath("baylo.log"), QString::fromStdString(preset.tweaks().dump())});
    baylo.setProcessChannelMode(QProcess::ForwardedChannels);
    // A group of its own, as an app started from the Dock or a terminal has.
    baylo.setChildProcessModifier([] { ::setpgid(0, 0); });
    baylo.start();
    ASSERT_TRUE(baylo.waitForStarted());
    // Also the id of the process group, since setpgid(0, 0) made the child the leader of its own.
    const qint64 group = baylo.processId();

    // 'T' is the state the system reports for a process halted by SIGSTOP.
    const auto stopped = [&] { return DockSimHome::processState(before) == 'T'; };
    // Looks every 2 ms, for about 10 seconds at the most, as the Dock is stopped only for the
    // length of the slowed import.
    for (int i = 0; i < 5000 && !stopped() && baylo.state() == QProcess::Running; ++i)
        QThread::msleep(2);
    ASSERT_TRUE(stopped()) << "the load never stopped the Dock";
    // A negative id sends the signal to the whole group. Without a group of its own for the child,
    // this test would not be apart from it.
    ASSERT_EQ(::kill(pid_t(-group), SIGKILL), 0);
    baylo.waitForFinished();

    const qint64 after = rig.home.waitForNewDock(before, std::chrono::seconds(10));
    ASSERT_NE(after, 0) << "the Dock was left stopped";
    EXPECT_NE(DockSimHome::processState(after), 'T');
    // The import went on to its end without Baylo, or this would still be 20.
    EXPECT_EQ(rig.home.read("tilesize"), "40");
    EXPECT_TRUE(
        rig.home.waitForState([](const QJsonObject& s) { return s["settings"].toObject()["tilesize"].toInt() == 40; })
            .size() > 0);
}
#endif

// A preset another dock saved brings only what that dock had, and only as settings: the tiles are this Dock's own.
TEST(LoadPresetOnDock, AnotherDocksPresetWritesItsSettingsAndLeavesTheTilesAndTheRest)
{
    Rig rig;
    // The preset says nothing about hidden apps, so this value must survive the load. A preset of
    // this Dock would set it to the default instead.
    ASSERT_TRUE(rig.home.write("showhidden", "-bool", "true"));
    ASSERT_TRUE(rig.home.write("tilesize", "-int", "40"));
    QDir().mkpath(presetFolder());
    const QString domainBefore = bash("defaults export com.apple.dock -").out;
    const int tilesBefore = bash("defaults export com.apple.dock - | plutil -p - | grep -c tile-type").out.toInt();
    // Without any tiles at the start, the later comparison would hold even if tiles were never
    // kept.
    ASSERT_GT(tilesBefore, 0);
    // No file: a Plank preset's file could never be imported here, so none is looked for.
    const Preset plank("1700000000001", "Laptop", "2024-05-01T09:00:00.000", 4,
                       Tweaks::parse(R"({"dock": "plank", "mode": "normal", "size": 64, "pos": "left",
                                         "autohideOn": true, "magnification": true, "magSize": 96, "ahDelay": 0.5})"));

    rig.load(plank);

    ASSERT_TRUE(rig.outcome.ok()) << rig.outcome.message.toStdString();
    EXPECT_EQ(rig.outcome.message, "\"Laptop\" loaded from Plank's settings; pinned apps kept");
    EXPECT_EQ(rig.home.read("tilesize"), "64");
    EXPECT_EQ(rig.home.read("orientation"), "left");
    EXPECT_EQ(rig.home.read("autohide"), "1");
    EXPECT_EQ(rig.home.read("largesize"), "96");
    EXPECT_EQ(rig.home.read("showhidden"), "1") << "a setting Plank never had stays as this Dock has it";
    EXPECT_EQ(bash("defaults export com.apple.dock - | plutil -p - | grep -c tile-type").out.toInt(), tilesBefore);
    // The default for this setting is false, so true can only have come from the Dock itself.
    EXPECT_TRUE(rig.dock.settings().showHidden) << "the picture is read back, not the preset's defaults";
    EXPECT_EQ(rig.dock.settings().size, 64);
    EXPECT_NE(domainBefore, bash("defaults export com.apple.dock -").out);
}

// `baylo <command>` end to end: the real program, no display, in a temporary HOME with its own Dock.

#include "app/core/appcore.h"
#include "app/presets/presetindex.h"
#include "app/runner/log.h"
#include "app/screens/models/homescreen.h"
#include "app/storage/filelock.h"
#include "engine/services.h"
#include "host/outsideevents.h"
#include "host/singleinstance.h"
#include "tests/cli/commandsfixture.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/helpers.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scripteddialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

using namespace baylo;
using baylo::test::ScriptedFileDialogs;
using namespace std::chrono_literals;
using baylo::test::await;
using baylo::test::bash;
using baylo::test::Commands;
using baylo::test::DockSimHome;
using baylo::test::environmentFor;
using baylo::test::eventually;
using baylo::test::ProgramRun;
using baylo::test::readAll;
using baylo::test::spin;
using baylo::test::withoutDockRestarts;
using baylo::test::writeAll;

namespace {

// Every file under `dir` with its bytes: what a refused import must leave as it was.
std::map<QString, QByteArray> filesIn(const QString& dir)
{
    // Two of these maps are equal only when the same paths hold the same bytes, so an added,
    // removed or altered file shows. An empty subfolder does not, and a folder that does not exist
    // gives an empty map.
    std::map<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = readAll(path);
    }
    return files;
}

} // namespace

// Writes five keys of three types, then reads them back through `status` as JSON and as text. Keys
// left unset have to come out with a value as well, such as true for launchAnimation.
TEST_F(Commands, StatusReadsTheDockAsTheSyncDoes)
{
    ASSERT_TRUE(home.write("tilesize", "-int", "64"));
    ASSERT_TRUE(home.write("orientation", "-string", "left"));
    ASSERT_TRUE(home.write("wvous-tl-corner", "-int", "13"));
    ASSERT_TRUE(home.write("position-immutable", "-bool", "true"));
    ASSERT_TRUE(home.write("mru-spaces", "-bool", "false"));
    const QJsonObject json = status();
    EXPECT_EQ(json["mode"].toString(), "normal");
    // Counts the tiles without Baylo's own parsing, from the lines of `defaults read` that name a
    // tile type.
    const int tiles =
        bash("defaults read com.apple.dock persistent-apps | grep -c '\"tile-type\"'").out.trimmed().toInt();
    // If the pipeline failed, its output would turn into 0, and an `apps` field that is missing
    // reads as 0 too. This keeps the comparison below from passing as 0 == 0.
    EXPECT_GT(tiles, 0);
    EXPECT_EQ(json["apps"].toInt(), tiles);
    const QJsonObject settings = json["settings"].toObject();
    // A setting added to the program but left out of the JSON changes one side of this comparison.
    EXPECT_EQ(settings.size(), kDockSettingCount);
    EXPECT_EQ(settings["size"].toInt(), 64);
    // Those the sync reads from the whole domain, set and unset.
    EXPECT_EQ(settings["cornerTopLeft"].toInt(), 13);
    // Nothing was written for this corner: 14 is what an unset one reads as.
    EXPECT_EQ(settings["cornerBottomRight"].toInt(), 14);
    EXPECT_EQ(settings["lockPosition"].toBool(), true);
    EXPECT_EQ(settings["lockSize"].toBool(), false);
    EXPECT_EQ(settings["mruSpaces"].toBool(), false);
    EXPECT_EQ(settings["launchAnimation"].toBool(), true);
    EXPECT_EQ(settings["pos"].toString(), "left");
    EXPECT_EQ(settings["showRecents"].toBool(), true);

    const ProgramRun text = baylo({"status"});
    EXPECT_EQ(text.code, 0);
    // Two fixed lines open the text form, in this order. The settings follow, each on a line of
    // its own.
    EXPECT_TRUE(text.out.startsWith("mode: normal\napps: " + QString::number(tiles) + "\n")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("\nsize: 64\n"));
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();
    EXPECT_TRUE(readAll(home.logFile()).contains("════ SYNC ════")) << "the same log lines as the window's sync";
}

// First a table of command lines that have to be refused with nothing run, then accepted values
// followed into the Dock's preferences, the log and the history.
TEST_F(Commands, SetChecksTheValueBeforeAnythingRuns)
{
    // The Dock's process id and the log are taken before the refused lines and compared after
    // them: a restart would change the first, a command that ran would add to the second.
    const qint64 dock = home.dockPid();
    const QByteArray logBefore = readAll(home.logFile());
    struct Bad {
        QStringList args;
        // A fragment looked for in standard error, so the words around it are free to change.
        const char* message;
    };
    const Bad bad[] = {
        {{"set", "size", "300"}, "size takes a number from 16 to 128"},
        {{"set", "size", "big"}, "size takes a number"},
        {{"set", "pos", "top"}, "left, bottom or right"},
        {{"set", "bogus", "1"}, "no setting is called \"bogus\""},
        {{"set", "mode", "minimal"}, "baylo mode"},
        {{"set", "size"}, "usage: baylo set KEY VALUE"},
        {{"get"}, "usage: baylo get KEY"},
        {{"set", "size", "64", "--force"}, "unknown option --force"},
        {{"frobnicate"}, "unknown command"},
        {{"preset"}, "which preset command"},
        {{"preset", "list", "extra"}, "usage: baylo preset list"},
        {{"mode", "tiny"}, "normal or minimal"},
        // Dashboard is gone from every macOS Baylo runs on; a modifier is a sum of the four keys' bits.
        {{"set", "cornerTopLeft", "7"}, "cornerTopLeft takes one of 1 (None), 2 (Mission Control)"},
        {{"set", "wvous-tl-modifier", "3"}, "one or a sum of 0 (No key), 131072 (Shift)"},
        {{"set", "cornerBottomRight", "dashboard"}, "not \"dashboard\""},
    };
    // A line refused for its form or its value exits with 2. Tests further down get 1 from a
    // command whose line was fine but which failed in its work.
    for (const Bad& b : bad) {
        const ProgramRun run = baylo(b.args);
        EXPECT_EQ(run.code, 2) << b.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(b.message)) << b.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(readAll(home.logFile()), logBefore) << "nothing ran";
    EXPECT_EQ(home.dockPid(), dock) << "the Dock was not restarted";

    const ProgramRun set = baylo({"set", "size", "64"});
    EXPECT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_EQ(home.read("tilesize"), "64");
    EXPECT_TRUE(readAll(home.logFile()).contains("defaults write com.apple.dock tilesize -int 64 && killall Dock"));
    // The id from the start of the test still serves, because the check above showed that the
    // refused lines left that Dock running.
    ASSERT_TRUE(home.waitForNewDock(dock));
    // A setting answers to its own name and to its key in the Dock's preferences, here `size` and
    // `tilesize`.
    EXPECT_EQ(baylo({"get", "size"}).out, "64\n");
    EXPECT_EQ(baylo({"get", "tilesize"}).out, "64\n");
    EXPECT_EQ(baylo({"set", "magnification", "on"}).code, 0);
    EXPECT_EQ(home.read("magnification"), "1");
    EXPECT_EQ(baylo({"get", "mode"}).out, "normal\n");

    // Every kind of the settings the sync reads from the whole domain, written with the Dock's own type.
    const struct {
        QStringList args;
        const char* key;
        const char* type;
        const char* value;
    } written[] = {
        {{"set", "cornerTopLeft", "lock screen"}, "wvous-tl-corner", "integer", "13"},
        {{"set", "cornerTopLeftModifier", "shift+command"}, "wvous-tl-modifier", "integer", "1179648"},
        {{"set", "lockContents", "true"}, "contents-immutable", "boolean", "1"},
        {{"set", "mru-spaces", "off"}, "mru-spaces", "boolean", "0"},
    };
    // The words are turned into stored numbers: “lock screen” into 13, and shift+command into
    // 131072 + 1048576 = 1179648. Booleans read back as 1 and 0.
    for (const auto& w : written) {
        const ProgramRun run = baylo(w.args);
        EXPECT_EQ(run.code, 0) << w.args.join(' ').toStdString() << ": " << run.err.toStdString();
        // The value alone would not show a wrong type: the text 13 and the integer 13 read back
        // the same.
        EXPECT_EQ(bash(QStringLiteral("defaults read-type com.apple.dock ") + w.key).out,
                  QStringLiteral("Type is %1\n").arg(w.type));
        EXPECT_EQ(home.read(w.key), w.value);
    }
    EXPECT_EQ(baylo({"get", "cornerTopLeft"}).out, "13\n");
    EXPECT_TRUE(baylo({"history"}).out.contains("Top-left corner keys No key → Shift+Command"))
        << "the history names a setting's values as people do";
}

// Goes to minimal, asks for minimal again, returns to normal, and last tries to return with the
// backup gone. The first switch writes the backup that the way back relies on.
TEST_F(Commands, ModeSwitchesWithTheWindowsBackupAndMessages)
{
    const ProgramRun minimal = baylo({"mode", "minimal"});
    EXPECT_EQ(minimal.code, 0) << minimal.err.toStdString();
    EXPECT_EQ(withoutDockRestarts(minimal.err), "Minimal mode active\n");
    // The size of a file that does not exist is 0, so this covers a missing backup as well as an
    // empty one.
    EXPECT_TRUE(QFileInfo(home.file("dock_settings_backup.plist")).size() > 0);
    // The preference is written before the restarted Dock has taken it in, so the test waits for
    // the Dock's own state. An empty object means that the state never came.
    EXPECT_FALSE(home.waitForState([](const QJsonObject& s) { return s["staticOnly"].toBool(); }).isEmpty());

    // Asking for the mode the Dock is already in is a success with a message, not an error.
    const ProgramRun again = baylo({"mode", "minimal"});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.err.contains("Minimal mode already"));

    const ProgramRun normal = baylo({"mode", "normal"});
    EXPECT_EQ(normal.code, 0) << normal.err.toStdString();
    EXPECT_EQ(withoutDockRestarts(normal.err), "Normal mode restored\n");
    // Going back removes the key; it does not write false.
    EXPECT_EQ(home.read("static-only"), std::nullopt);
    const QByteArray log = readAll(home.logFile());
    EXPECT_TRUE(log.contains("════ → MINIMAL ════") && log.contains("════ → NORMAL ════"));

    // No backup: the window's error toast, and a failed exit.
    ASSERT_TRUE(QFile::remove(home.file("dock_settings_backup.plist")));
    // The switch back removed the flag, so it is written by hand to get a minimal Dock whose
    // backup is missing.
    ASSERT_TRUE(home.write("static-only", "-bool", "true"));
    const ProgramRun noBackup = baylo({"mode", "normal"});
    // The flag is gone afterwards, yet the command counts as failed, since the earlier settings
    // could not be brought back.
    EXPECT_EQ(noBackup.code, 1);
    EXPECT_TRUE(noBackup.err.contains("No backup — flag removed")) << noBackup.err.toStdString();
}

TEST_F(Commands, SpacerAndAResetThatAsksFirst)
{
    // `apps` counts tiles, and a spacer is one of them, so the figure has to rise by exactly one.
    const int before = status()["apps"].toInt();
    const ProgramRun spacer = baylo({"spacer"});
    EXPECT_EQ(spacer.code, 0);
    EXPECT_EQ(withoutDockRestarts(spacer.err), "Spacer added\n");
    EXPECT_EQ(status()["apps"].toInt(), before + 1);

    // A size to recognise: it has to survive the reset that was not confirmed and be gone after
    // the confirmed one.
    ASSERT_TRUE(home.write("tilesize", "-int", "30"));
    const ProgramRun unasked = baylo({"reset"}); // standard input is no terminal here
    EXPECT_EQ(unasked.code, 2);
    EXPECT_TRUE(unasked.err.contains("pass --yes"));
    EXPECT_EQ(home.read("tilesize"), "30");

    const ProgramRun reset = baylo({"reset", "--yes"});
    EXPECT_EQ(reset.code, 0) << reset.err.toStdString();
    EXPECT_EQ(withoutDockRestarts(reset.err), "Dock reset to defaults\n");
    // A reset leaves the key absent instead of writing a default number into it.
    EXPECT_EQ(home.read("tilesize"), std::nullopt);
}

// At a terminal, `reset` asks before it takes the Dock's lock: nobody waits on the user's answer.
TEST_F(Commands, AResetAsksBeforeItHoldsTheDock)
{
    ASSERT_TRUE(home.write("tilesize", "-int", "30"));
    // script(1) gives it a terminal.
    auto reset = std::make_unique<QProcess>();
    reset->setProcessEnvironment(environmentFor(home.path(), home.logFile(), runtime.path()));
    // With -c, script runs the command on a terminal of its own; -e passes on the command's exit
    // status, which is checked at the end, and -f flushes output at once, so that the question can
    // be read while it still waits for an answer.
    reset->start("script", {"-qfec", QStringLiteral("'%1' reset").arg(BAYLO_PROGRAM), "/dev/null"});
    QByteArray seen;
    // Output may arrive in pieces, so it is gathered over the polls and searched as a whole.
    ASSERT_TRUE(eventually([&] { return (seen += reset->readAllStandardOutput()).contains("Reset Dock?"); }))
        << seen.constData();
    FileLock lock(runtime.filePath("dock-operation.lock"));
    EXPECT_EQ(lock.tryAcquire(), FileLock::Status::Held) << "the question holds nothing";
    // Has to happen before the answer: once told yes, the reset needs this lock itself and would
    // wait for the test.
    lock.release();
    reset->write("y\n");
    ASSERT_TRUE(eventually([&] { return reset->state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(reset->exitCode(), 0) << (seen + reset->readAllStandardOutput()).constData();
    EXPECT_EQ(home.read("tilesize"), std::nullopt);
}

// A spacer the Dock did not take is a failure, on the screen and in the exit status.
TEST_F(Commands, ASpacerThatFailsSaysSo)
{
    const baylo::test::ToolShim failing("defaults", "#!/bin/sh\nexit 1\n");
    const ProgramRun spacer = baylo({"spacer"});
    EXPECT_EQ(spacer.code, 1);
    // The snapshot before it failed too: a warning, and the spacer was still tried.
    EXPECT_TRUE(
        spacer.err.endsWith("⚠️  snap: no undo for Spacer: the Dock's settings could not be exported into " +
                            home.path() + "/.local/share/Baylo/history\nSpacer failed\n"))
        << spacer.err.toStdString();
}

// A Dock that cannot be found again after the restart, even once launchd was asked to start it, fails
// the command: its message, and exit status 1.
TEST_F(Commands, ADockThatDoesNotComeBackFailsTheCommand)
{
    // pgrep exits with 1 when no process matches, so Baylo finds no Dock, whether or not one is
    // running.
    const baylo::test::ToolShim blind("pgrep", "exit 1");
    // Two whole waits for the Dock: longer than baylo() waits for a command.
    std::unique_ptr<QProcess> spacer(start({"spacer"}));
    // With standard input closed, nothing in the command can sit waiting for an answer.
    spacer->closeWriteChannel();
    bool ended = false;
    // Up to five of the helper's waits in a row, left as soon as the process has ended.
    for (int i = 0; i < 5 && !ended; ++i)
        ended = eventually([&] { return spacer->state() == QProcess::NotRunning; });
    ASSERT_TRUE(ended) << "baylo spacer did not end";
    EXPECT_EQ(spacer->exitCode(), 1);
    const QString err = QString::fromUtf8(spacer->readAllStandardError());
    // Only the end of the text is fixed, so the command may report its other steps first.
    EXPECT_TRUE(err.endsWith("The Dock did not start again\n")) << err.toStdString();
}

// Follows one preset through its life. Its id is noted after the save and has to stay the same
// through the rename, and the delete is then done by that id.
TEST_F(Commands, PresetsAreSavedLoadedRenamedAndDeleted)
{
    ASSERT_TRUE(home.write("tilesize", "-int", "64"));
    const ProgramRun save = baylo({"preset", "save", "Studio"});
    EXPECT_EQ(save.code, 0) << save.err.toStdString();
    EXPECT_TRUE(save.err.startsWith("\"Studio\" saved — ")) << save.err.toStdString();
    QJsonArray list = presets();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject()["name"].toString(), "Studio");
    // The preset recorded the size written at the top of the test.
    EXPECT_EQ(list[0].toObject()["tweaks"].toObject()["size"].toInt(), 64);
    const QString id = list[0].toObject()["id"].toString();
    // Fields are separated by tabs with the id first, so a script can cut it out and pass it back
    // in.
    EXPECT_TRUE(baylo({"preset", "list"}).out.startsWith(id + "\t"));

    EXPECT_EQ(baylo({"preset", "rename", "Studio", "Desk"}).code, 0);
    EXPECT_EQ(presets()[0].toObject()["name"].toString(), "Desk");
    EXPECT_EQ(presets()[0].toObject()["id"].toString(), id);

    // Moves the Dock away from the saved size: without this, finding 64 after the load would prove
    // nothing.
    ASSERT_TRUE(home.write("tilesize", "-int", "20"));
    const ProgramRun load = baylo({"preset", "load", "Desk"});
    EXPECT_EQ(load.code, 0) << load.err.toStdString();
    EXPECT_TRUE(load.err.startsWith("\"Desk\" loaded")) << load.err.toStdString();
    EXPECT_EQ(home.read("tilesize"), "64");
    EXPECT_TRUE(readAll(home.logFile()).contains("════ LOAD: Desk ════"));

    // The command line is well formed and the lookup fails, hence 1 and not 2.
    const ProgramRun unknown = baylo({"preset", "load", "Nowhere"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("no preset is called \"Nowhere\""));

    EXPECT_EQ(baylo({"preset", "delete", id}).code, 2) << "asks first, and no terminal answers";
    EXPECT_EQ(presets().size(), 1);
    // The preset is picked by id here, and the message still gives its name.
    const ProgramRun del = baylo({"preset", "delete", id, "--yes"});
    EXPECT_EQ(del.code, 0) << del.err.toStdString();
    EXPECT_EQ(del.err, "\"Desk\" deleted\n");
    EXPECT_TRUE(presets().isEmpty());
}

// Exports a preset from one home, imports it into a second, exports it from there and compares the
// two files. A second import of the same file then has to keep both copies.
TEST_F(Commands, PresetsTravelToAnotherHomeAndBack)
{
    ASSERT_TRUE(home.write("tilesize", "-int", "72"));
    ASSERT_EQ(baylo({"preset", "save", "Studio"}).code, 0);
    const QString id = presets()[0].toObject()["id"].toString();
    QTemporaryDir out;
    const QString exported = out.filePath("studio.baylo");
    const ProgramRun exp = baylo({"preset", "export", "Studio", exported});
    EXPECT_EQ(exp.code, 0) << exp.err.toStdString();
    EXPECT_EQ(exp.err, "\"Studio\" exported\n");

    QTemporaryDir other; // a second HOME: another user, another Mac
    // The second argument makes the program use that folder as its home, so the import starts with
    // no presets of its own.
    const ProgramRun imp = baylo({"preset", "import", exported}, other.path());
    EXPECT_EQ(imp.code, 0) << imp.err.toStdString();
    const QJsonArray there = presets(other.path());
    ASSERT_EQ(there.size(), 1);
    // Import prints the new id and the name on standard output, separated by a tab, so a script
    // learns what to call the preset from now on.
    EXPECT_EQ(imp.out, there[0].toObject()["id"].toString() + "\tStudio\n");
    EXPECT_NE(there[0].toObject()["id"].toString(), id) << "a new id";
    // The stored layouts are equal byte for byte, although each lies under its own id.
    EXPECT_EQ(readAll(other.path() + "/.baylo_presets/" + there[0].toObject()["id"].toString() + ".plist"),
              readAll(home.file(".baylo_presets/" + id + ".plist")));
    const QString back = out.filePath("back.baylo");
    ASSERT_EQ(baylo({"preset", "export", "Studio", back}, other.path()).code, 0);
    // The two presets have different ids, so equal bytes also show that the exported file carries
    // no id.
    EXPECT_EQ(readAll(back), readAll(exported)) << "the same file comes back";

    const ProgramRun twice = baylo({"preset", "import", exported}, other.path());
    EXPECT_EQ(twice.code, 0);
    // A name already in use gets a number instead of replacing the preset that has it.
    EXPECT_TRUE(twice.out.endsWith("\tStudio (2)\n")) << twice.out.toStdString();
    EXPECT_EQ(presets(other.path()).size(), 2);
}

// Takes a file that imports well, changes one thing at a time and checks that each refused import
// leaves the preset folder byte for byte as it was.
TEST_F(Commands, AnImportThatDoesNotCheckOutWritesNothing)
{
    ASSERT_EQ(baylo({"preset", "save", "Studio"}).code, 0);
    QTemporaryDir out;
    const QString good = out.filePath("good.baylo");
    ASSERT_EQ(baylo({"preset", "export", "Studio", good}).code, 0);
    QJsonObject file = QJsonDocument::fromJson(readAll(good)).object();
    // Copies the good file and replaces a single key, so that a refusal can be put down to that
    // key and nothing else.
    const auto variant = [&](const char* key, const QJsonValue& value) {
        QJsonObject changed = file;
        changed[key] = value;
        return QJsonDocument(changed).toJson();
    };
    struct Hostile {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    // The first case is 9 MiB of braces, which has to fail on size and not on its content. The
    // layout case is valid Base64 of a property list that breaks off before its closing tags, so
    // its opening looks right and only parsing finds it out.
    const Hostile hostile[] = {
        {"huge", QByteArray(9 * 1024 * 1024, '{'), "larger than"},
        {"a newer version", variant("version", 7), "version 7"},
        {"a path for a name", variant("name", "../../Library/Preferences/com.apple.dock"), ""},
        {"a layout that only looks like a property list",
         variant("layout",
                 QString::fromLatin1(QByteArray("<?xml version=\"1.0\"?>\n<plist><dict><key>a</key>").toBase64())),
         "not a property list"},
        {"not a preset at all", "#!/bin/sh\n", "not JSON"},
    };
    const QString folder = home.file(".baylo_presets");
    for (const Hostile& h : hostile) {
        // Taken afresh for each case: the one with a path for a name is accepted and adds a file,
        // so a snapshot from before the loop would no longer fit the cases after it.
        const auto before = filesIn(folder);
        const QString path = out.filePath("hostile.baylo");
        writeAll(path, h.bytes);
        const ProgramRun run = baylo({"preset", "import", path});
        if (QByteArray(h.what) == "a path for a name") {
            // A name is only shown: the preset gets an id of digits and a file of its own in the folder.
            EXPECT_EQ(run.code, 0) << run.err.toStdString();
            // The id stands before the first tab; whatever follows is the name.
            const QString id = run.out.section('\t', 0, 0);
            EXPECT_TRUE(Preset::isPresetFileId(id)) << id.toStdString();
            // The name is kept exactly as given, slashes and dots included. It can stay that way
            // because the file is named after the id.
            EXPECT_EQ(run.out.section('\t', 1).trimmed(), "../../Library/Preferences/com.apple.dock");
            EXPECT_TRUE(QFileInfo::exists(folder + "/" + id + ".plist"));
            continue;
        }
        EXPECT_EQ(run.code, 1) << h.what;
        EXPECT_TRUE(run.err.contains("Import failed")) << h.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(h.reason)) << h.what << ": " << run.err.toStdString();
        EXPECT_EQ(filesIn(folder), before) << h.what << ": something was written";
    }
    EXPECT_EQ(baylo({"preset", "import", out.filePath("missing.baylo")}).code, 1);
}

// Saves a Dock with awkward items as a preset, writes it out as a shell script and as a
// configuration profile, resets the Dock, and lets the script rebuild it without Baylo's help.
TEST_F(Commands, AScriptAndAProfileApplyThePresetWithoutBaylo)
{
    ASSERT_TRUE(home.write("tilesize", "-int", "64"));
    ASSERT_TRUE(home.write("orientation", "-string", "left"));
    ASSERT_TRUE(home.write("wvous-br-corner", "-int", "13"));
    ASSERT_TRUE(home.write("contents-immutable", "-bool", "true"));
    // Items whose label and path no shell line may take as anything but text.
    QTemporaryDir out;
    // An apostrophe ends a single-quoted shell string, `$( )` runs a command in an unquoted or
    // double-quoted one, and & and < have a meaning in XML. Had the substitution run, it would
    // have made a file named `planted`, which is looked for near the end.
    const QString odd = out.filePath("it's $(touch planted) & <b>.app");
    ASSERT_TRUE(QDir().mkpath(odd));
    // Position 1 puts the item first, so the listing below has to begin with it.
    ASSERT_EQ(baylo({"items", "add", odd, "--position", "1"}).code, 0);
    ASSERT_EQ(baylo({"items", "add", "--spacer", "flex"}).code, 0);
    // Kept to compare with the listing after the script has run: the same text then means the same
    // items in the same order.
    const QString items = baylo({"items", "list"}).out;
    ASSERT_TRUE(items.startsWith("1\tapps\tapp\tit's $(touch planted) & <b>\t")) << items.toStdString();
    ASSERT_EQ(baylo({"preset", "save", "Studio"}).code, 0);
    const QString script = out.filePath("studio.sh");
    const QString profile = out.filePath("studio.mobileconfig");
    EXPECT_EQ(baylo({"preset", "export", "Studio", "--script", script}).code, 0);
    // The option is accepted before the preset's name as well as between name and file.
    EXPECT_EQ(baylo({"preset", "export", "--profile", "Studio", profile}).code, 0);
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    const auto lint = bash("plutil -lint " + profile);
    EXPECT_TRUE(lint.ok()) << lint.out.toStdString() << lint.err.toStdString();
    // One export has one form, so asking for both is refused as a wrong command line.
    EXPECT_EQ(baylo({"preset", "export", "Studio", "--script", "--profile", script}).code, 2);

    // A clean HOME with a factory Dock takes the script as a provisioning tool would run it.
    ASSERT_EQ(baylo({"reset", "--yes"}).code, 0);
    // Makes sure that the reset took hold; otherwise the values read below could be left over from
    // before the export.
    ASSERT_EQ(home.read("tilesize"), std::nullopt);
    const qint64 dock = home.dockPid();
    const auto run = bash("sh " + script);
    EXPECT_TRUE(run.ok()) << run.err.toStdString();
    EXPECT_EQ(home.read("tilesize"), "64");
    EXPECT_EQ(home.read("orientation"), "left");
    EXPECT_EQ(home.read("wvous-br-corner"), "13");
    EXPECT_EQ(home.read("contents-immutable"), "1");
    // The flag was not set when the preset was saved, so the script must not set it either.
    EXPECT_EQ(home.read("static-only"), std::nullopt);
    EXPECT_TRUE(home.waitForNewDock(dock)) << "the script restarts the Dock";
    EXPECT_EQ(baylo({"items", "list"}).out, items);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("planted")));
    const QByteArray payload = readAll(profile);
    EXPECT_TRUE(payload.contains("<key>persistent-apps</key>"));
    EXPECT_TRUE(payload.contains("<key>wvous-br-corner</key>"));
    EXPECT_TRUE(payload.contains("<key>contents-immutable</key>"));
    // In the profile the ampersand and the angle brackets are escaped, while the apostrophe and
    // the dollar sign may stand as they are in XML text.
    EXPECT_TRUE(payload.contains("<string>it's $(touch planted) &amp; &lt;b&gt;</string>"));
    EXPECT_FALSE(payload.contains("<key>GUID</key>")) << "a tile's id is the Mac's own";
}

// Prints the log once, follows it while another command writes, then clears it.
TEST_F(Commands, TheLogIsPrintedFollowedAndCleared)
{
    ASSERT_EQ(baylo({"status"}).code, 0);
    const ProgramRun log = baylo({"log"});
    EXPECT_EQ(log.code, 0);
    EXPECT_TRUE(log.out.contains("════ SYNC ════"));
    EXPECT_TRUE(log.err.isEmpty());

    std::unique_ptr<QProcess> follow(start({"log", "--follow"}));
    ASSERT_TRUE(follow->waitForStarted());
    QByteArray seen;
    // The follower prints what is already in the file first. Waiting for that shows that it is up
    // before the next command writes, so the later line reaches it by following.
    ASSERT_TRUE(eventually([&] { return (seen += follow->readAllStandardOutput()).contains("SYNC"); }));
    ASSERT_EQ(baylo({"set", "size", "50"}).code, 0);
    EXPECT_TRUE(eventually([&] { return (seen += follow->readAllStandardOutput()).contains("tilesize -int 50"); }))
        << seen.toStdString();
    // The follower is still running, so it is killed and waited for before its QProcess is
    // destroyed.
    follow->kill();
    follow->waitForFinished();

    EXPECT_EQ(baylo({"log", "--clear"}).code, 0);
    EXPECT_EQ(readAll(home.logFile()), "");
    EXPECT_EQ(baylo({"log"}).out, "");
}

// What an older index or another program put in a name or the log reaches the terminal as text: one line
// per preset, no control character for the terminal to act on.
TEST_F(Commands, ListAndLogPrintControlsAsText)
{
    // Tab and newline would break the one-line format, and ESC starts a terminal sequence. 0x9b is
    // the single-character form of ESC [; it is added as a QChar because that byte alone is not
    // valid UTF-8.
    const QString name = QString("a\tb\nc\x1b[31m") + QChar(0x9b) + "2J";
    QDir().mkpath(home.file(".baylo_presets"));
    // The index is written directly, so no command had the chance to alter the name on its way in.
    writeAll(home.file(".baylo_presets/index.json"),
             encodeIndex({Preset("1700000000000", name, "2024-01-01T00:00:00.000", 3, Tweaks::object())}));
    const ProgramRun list = baylo({"preset", "list"});
    EXPECT_EQ(list.code, 0) << list.err.toStdString();
    // The tabs between the four fields stay real, while the one inside the name is printed as a
    // backslash and a t. Splitting at tabs therefore still gives four fields.
    EXPECT_EQ(list.out, "1700000000000\t2024-01-01 00:00\t3 apps\ta\\tb\\nc\\x1b[31m\\x9b2J\n");

    // ESC ] 0 ; up to BEL is the sequence that sets a terminal window's title.
    writeAll(home.logFile(), "[10:00:00.000] planted \x1b]0;title\x07 line\n");
    const ProgramRun log = baylo({"log"});
    EXPECT_EQ(log.code, 0);
    // The newline that ends the log line is kept as it is; only the controls inside it are spelled
    // out.
    EXPECT_EQ(log.out, "[10:00:00.000] planted \\x1b]0;title\\x07 line\n");
}

// With no private runtime folder (another user made /tmp/baylo-<uid> first) the lock lives in the user's own
// cache folder: a command still waits for whoever holds it. One that cannot be had there either is refused
// rather than run unguarded.
TEST_F(Commands, NoPrivateRuntimeFolderStillKeepsTwoBaylosApart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder away takes root";
    QTemporaryDir tmp;
    // The name that the program falls back to in the temporary folder. The test runs as root here,
    // so a folder owned by 65534 is not its own and has to be turned down.
    const QString taken = tmp.path() + "/baylo-" + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkdir(taken));
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    ASSERT_TRUE(home.write("tilesize", "-int", "48"));
    QProcessEnvironment env = environmentFor(home.path(), home.logFile(), runtime.path());
    // Without XDG_RUNTIME_DIR the program tries the temporary folder, and TMPDIR leads it to the
    // one prepared above. With XDG_CACHE_HOME gone, the cache folder is the one under the test's
    // home.
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", tmp.path());
    env.remove("XDG_CACHE_HOME");
    const QString cache = home.file(".cache/Baylo");
    ASSERT_TRUE(QDir().mkpath(cache));

    // Stands in for the other Baylo. The command can only come to wait if it picks this same file.
    FileLock other(cache + "/dock-operation.lock");
    ASSERT_EQ(other.tryAcquire(), FileLock::Status::Held);
    QProcess waiting;
    waiting.setProcessEnvironment(env);
    waiting.start(BAYLO_PROGRAM, {"set", "size", "64"});
    waiting.closeWriteChannel();
    QByteArray err;
    ASSERT_TRUE(eventually([&] {
        return (err += waiting.readAllStandardError()).contains("Waiting for another Baylo");
    })) << err.constData();
    // Still the old size: the command has said that it waits and has written nothing.
    EXPECT_EQ(home.read("tilesize"), "48");
    other.release();
    ASSERT_TRUE(eventually([&] { return waiting.state() == QProcess::NotRunning; }));
    EXPECT_EQ(waiting.exitCode(), 0);
    EXPECT_EQ(home.read("tilesize"), "64");

    // A cache folder that is no folder: nowhere to lock.
    ASSERT_TRUE(QDir(cache).removeRecursively());
    writeAll(cache, "not a folder");
    QProcess refused;
    refused.setProcessEnvironment(env);
    refused.start(BAYLO_PROGRAM, {"set", "size", "80"});
    refused.closeWriteChannel();
    ASSERT_TRUE(eventually([&] { return refused.state() == QProcess::NotRunning; }));
    EXPECT_EQ(refused.exitCode(), 1);
    // Assigned, not appended, so the first process's output cannot satisfy the checks below.
    err = refused.readAllStandardError();
    EXPECT_TRUE(err.contains("Cannot keep other Baylo programs from changing the Dock meanwhile")) << err.constData();
    EXPECT_TRUE(err.contains("nothing was changed")) << err.constData();
    // This 64 comes from the command that waited; the refused one would have made it 80.
    EXPECT_EQ(home.read("tilesize"), "64");
}

// Help asked for in any of three ways exits with 0, also after `preset import`, where the missing
// file would otherwise be a wrong command line. Help on an unknown topic exits with 2.
TEST_F(Commands, HelpAndVersion)
{
    const ProgramRun help = baylo({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("preset export NAME-OR-ID [--script|--profile] FILE"));
    const ProgramRun set = baylo({"help", "set"});
    EXPECT_EQ(set.code, 0);
    EXPECT_TRUE(set.out.contains("magSize")) << set.out.toStdString();
    EXPECT_EQ(baylo({"preset", "import", "--help"}).code, 0);
    EXPECT_EQ(baylo({"help", "nothing"}).code, 2);
    const ProgramRun version = baylo({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.startsWith("baylo ")) << version.out.toStdString();
}

// A running window hears of each command: it holds still meanwhile and reads everything again after.
TEST_F(Commands, TheWindowFollowsACommand)
{
    // The test plays the window. It takes the instance lock and the socket in the same runtime
    // folder that the commands are given, so they find it as they would find the real program.
    host::SingleInstance window(runtime.path());
    ASSERT_FALSE(window.notifyRunningInstance());
    std::vector<host::SingleInstance::OutsideEvent> events;
    const auto forward = host::outsideEventsToApp();
    // Notes each event, then passes it on to the handler that the real program uses, so both the
    // order of events and their effect can be checked.
    ASSERT_TRUE(window.listen({}, [&](host::SingleInstance::OutsideEvent e) {
        events.push_back(e);
        forward(e);
    }));
    HomeScreen screen;
    screen.listenToHost();
    AppCore& core = screen.core();
    int busyChanges = 0;
    // Counts the changes, since by the time the command has returned and its news is handled the
    // gate may already be free again.
    QObject::connect(&core.gate(), &OperationGate::busyChanged, [&] { ++busyChanges; });

    const ProgramRun set = baylo({"set", "size", "80"});
    ASSERT_EQ(set.code, 0) << set.err.toStdString();
    // The news arrives through this thread's event loop, so the test keeps that turning until the
    // new size shows.
    EXPECT_TRUE(eventually([&] { return core.dock().settings().size == 80.0; })) << "the window read the Dock again";
    using Event = host::SingleInstance::OutsideEvent;
    EXPECT_EQ(events, (std::vector<Event>{Event::started, Event::changed, Event::ended}));
    EXPECT_EQ(busyChanges, 2) << "busy while the command ran, and not after";
    EXPECT_FALSE(core.gate().busy());
    EXPECT_TRUE(eventually([] { return ActivityLog::lines().join('\n').contains("tilesize -int 80"); }))
        << "the command's log lines are in the window's log";

    ASSERT_EQ(baylo({"preset", "save", "Seen"}).code, 0);
    EXPECT_TRUE(eventually([&] { return core.presets().presets().size() == 1; })) << "and its preset list";
    // A change that is no Dock operation reaches it too.
    ASSERT_EQ(baylo({"preset", "rename", "Seen", "Renamed"}).code, 0);
    EXPECT_TRUE(eventually([&] { return core.presets().presets().value(0).name() == "Renamed"; }));
    EXPECT_FALSE(core.gate().busy());

    // While the window runs an operation of its own, what a command changed is read after it.
    ASSERT_FALSE(core.gate().enter().has_value());
    ASSERT_EQ(baylo({"preset", "rename", "Renamed", "Later"}).code, 0);
    // Gives the news time to arrive and to be acted on too early; the old name after it shows that
    // the re-read was held back.
    spin(300ms);
    EXPECT_EQ(core.presets().presets().value(0).name(), "Renamed");
    // Leaving the gate is what lets the postponed re-read go ahead.
    core.gate().leave();
    EXPECT_TRUE(eventually([&] { return core.presets().presets().value(0).name() == "Later"; }));
}

// A command suspended in the middle of its operation (Ctrl+Z) keeps the Dock's lock: another command says
// who holds it, and once the holder has been stopped for longer than any step may take, says so and ends
// without a terminal to ask whether to wait on. The holder, resumed, finishes its work.
TEST_F(Commands, ASuspendedHolderIsNamedAndReported)
{
    // A known size, so that the end of the second command can be checked to have left it alone.
    ASSERT_TRUE(home.write("tilesize", "-int", "48"));
    // The holder stops at its first step, the undo snapshot, while this test holds the history folder.
    const QString history = home.file(".local/share/Baylo/history");
    ASSERT_TRUE(QDir().mkpath(history));
    FileLock historyHeld(history, FileLock::Kind::Folder);
    ASSERT_EQ(historyHeld.tryAcquire(), FileLock::Status::Held);
    std::unique_ptr<QProcess> holder(start({"mode", "minimal"}));
    const QString lockFile = runtime.filePath("dock-operation.lock");
    // The process needs a moment to start and take the lock. Comparing process ids makes sure that
    // the holder is this command and not some other.
    ASSERT_TRUE(eventually([&] {
        const auto h = FileLock::holderOf(lockFile);
        return h && h->pid == holder->processId();
    }));
    EXPECT_EQ(FileLock::holderOf(lockFile)->what, "baylo mode minimal");
    // SIGSTOP cannot be caught or ignored, so the holder stops wherever it is, as a suspended
    // command would.
    ASSERT_TRUE(bash(QStringLiteral("kill -STOP %1").arg(holder->processId())).ok());
    ASSERT_TRUE(eventually([&] { return FileLock::holderOf(lockFile)->stopped; }));
    // Only now that the holder is seen to be stopped: given the folder earlier, it could have gone
    // on and finished before the signal.
    historyHeld.release();

    auto waiting = std::make_unique<QProcess>();
    QProcessEnvironment env = environmentFor(home.path(), home.logFile(), runtime.path());
    // Shortens the wait for a stopped holder to a second and a half, so the test does not have to
    // sit out the normal limit.
    env.insert("BAYLO_COMMAND_TIME_LIMIT_MS", "1500");
    waiting->setProcessEnvironment(env);
    waiting->start(BAYLO_PROGRAM, {"set", "size", "64"});
    waiting->closeWriteChannel();
    ASSERT_TRUE(eventually([&] { return waiting->state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(waiting->exitCode(), 1);
    const QString err = QString::fromUtf8(waiting->readAllStandardError());
    // Both messages, the one on starting to wait and the one on giving up, have to name the holder
    // in this form.
    const QString who = QStringLiteral("(baylo mode minimal, pid %1)").arg(holder->processId());
    EXPECT_TRUE(err.contains("Waiting for another Baylo to finish changing the Dock… " + who)) << err.toStdString();
    EXPECT_TRUE(err.contains("The Baylo that is changing the Dock " + who + " is stopped")) << err.toStdString();
    EXPECT_TRUE(err.contains("nothing was changed")) << err.toStdString();
    EXPECT_EQ(home.read("tilesize"), "48");

    // The holder goes on from where it was stopped, and its exit status and the final mode show
    // that the second command did not disturb it.
    ASSERT_TRUE(bash(QStringLiteral("kill -CONT %1").arg(holder->processId())).ok());
    ASSERT_TRUE(eventually([&] { return holder->state() == QProcess::NotRunning; }, 60s));
    EXPECT_EQ(holder->exitCode(), 0) << holder->readAllStandardError().constData();
    EXPECT_EQ(status()["mode"].toString(), "minimal");
}

// Several commands at once: the window holds still until the last one has ended, and a flood of news costs it
// a bounded number of re-reads.
TEST_F(Commands, TheWindowWaitsForEveryCommandAndMergesTheirNews)
{
    host::SingleInstance window(runtime.path());
    ASSERT_FALSE(window.notifyRunningInstance());
    using Event = host::SingleInstance::OutsideEvent;
    std::vector<Event> events;
    const auto forward = host::outsideEventsToApp();
    ASSERT_TRUE(window.listen({}, [&](Event e) {
        events.push_back(e);
        forward(e);
    }));
    HomeScreen screen;
    screen.listenToHost();
    AppCore& core = screen.core();
    ASSERT_EQ(baylo({"preset", "save", "First"}).code, 0);
    ASSERT_TRUE(eventually([&] { return core.presets().presets().size() == 1; }));
    // The save above produced events of its own, which would spoil the counts below.
    events.clear();

    // A command that is still running, and one that needs no lock (a rename) beginning and ending meanwhile.
    QLocalSocket running;
    running.connectToServer(window.socketPath());
    // The system completes a local connection before the window has accepted it, so a blocking
    // wait works here. What comes after needs the window's side in this same thread, hence the
    // polling that turns the event loop.
    ASSERT_TRUE(running.waitForConnected(2000));
    // The socket speaks in lines: “busy” begins an operation, “idle” ends it and “changed” reports
    // a change.
    running.write("busy\n");
    ASSERT_TRUE(eventually([&] { return core.gate().busy(); }));
    ASSERT_EQ(baylo({"preset", "rename", "First", "Second"}).code, 0);
    // The rename also connects and ends, but while the first connection is busy only its change
    // comes through: one start and one change make two events.
    ASSERT_TRUE(eventually([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<Event>{Event::started, Event::changed})) << "the rename does not end the other";
    EXPECT_TRUE(core.gate().busy());
    // Ends the operation although the connection stays open, so it is the word that counts here
    // and not the hang-up.
    running.write("idle\n");
    ASSERT_TRUE(eventually([&] { return !core.gate().busy(); }));
    EXPECT_EQ(events.back(), Event::ended);
    EXPECT_TRUE(eventually([&] { return core.presets().presets().value(0).name() == "Second"; }))
        << "the rename is read once the last command ended";

    // One connection that says far more than a command would is cut off after a few lines.
    events.clear();
    QLocalSocket flood;
    flood.connectToServer(window.socketPath());
    ASSERT_TRUE(flood.waitForConnected(2000));
    flood.write(QByteArray("changed\n").repeated(2000));
    // The window closes the connection from its side; this client never disconnects by itself.
    ASSERT_TRUE(eventually([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
    // Of the 2000 lines sent, at most eight may reach the handler.
    EXPECT_LE(std::count(events.begin(), events.end(), Event::changed), 8);

    // Many connections that each say "changed" once: the re-reads they cause are merged. Every child process
    // the window starts from here on is counted by a `defaults` that stands in front of the real one.
    QTemporaryDir front;
    const QString counted = front.filePath("calls");
    // Writes one empty line per call into the counting file, then strips the first entry, its own
    // folder, from PATH and runs the real `defaults`. Left in place, that entry would make the
    // script call itself again and again.
    writeAll(front.filePath("defaults"),
             "#!/bin/sh\necho >> '" + counted.toUtf8() + "'\nPATH=${PATH#*:} exec defaults \"$@\"\n");
    QFile::setPermissions(front.filePath("defaults"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const test::ScopedEnv path("PATH", front.path().toUtf8() + ':' + qgetenv("PATH"));
    constexpr int kAnnouncements = 100;
    for (int i = 0; i < kAnnouncements; ++i) {
        QLocalSocket one;
        one.connectToServer(window.socketPath());
        // The window takes connections as its event loop turns: so many at once would fill its backlog.
        ASSERT_TRUE(eventually([&] { return one.state() == QLocalSocket::ConnectedState; }));
        // One change and nothing else: these connections never say that an operation began or
        // ended.
        one.write("changed\n");
        ASSERT_TRUE(one.waitForBytesWritten(2000));
        one.disconnectFromServer();
    }
    // A last change with a result that can be seen: once the new name is in the list, the window
    // has caught up and the count can be read.
    ASSERT_EQ(baylo({"preset", "rename", "Second", "Third"}).code, 0);
    ASSERT_TRUE(eventually([&] { return core.presets().presets().value(0).name() == "Third"; }));
    const int reads = readAll(counted).count('\n');
    const int perSync = 16;
    // If each of the 100 announcements caused a re-read, at least 1600 calls would be counted. The
    // limit is 4 × 16 = 64.
    EXPECT_LE(reads, 4 * perSync) << "a re-read each for " << kAnnouncements << " announcements";
}

// One Dock operation at a time: a command waits while the window runs one, and then goes ahead.
TEST_F(Commands, ACommandWaitsForTheWindowsOperation)
{
    // The test holds the lock file itself in place of a window that is changing the Dock.
    FileLock windowsOperation(runtime.filePath("dock-operation.lock"));
    ASSERT_EQ(windowsOperation.tryAcquire(), FileLock::Status::Held);
    // Reading does not take the Dock's lock; otherwise this call would wait for the lock held just
    // above.
    const int before = status()["apps"].toInt();

    std::unique_ptr<QProcess> spacer(start({"spacer"}));
    QByteArray err;
    ASSERT_TRUE(
        eventually([&] { return (err += spacer->readAllStandardError()).contains("Waiting for another Baylo"); }));
    // Long enough for a command that ignored the lock to leave its mark in the log.
    spin(500ms);
    EXPECT_FALSE(readAll(home.logFile()).contains("spc")) << "nothing ran while the window held the Dock";
    windowsOperation.release();
    ASSERT_TRUE(eventually([&] { return spacer->state() == QProcess::NotRunning; }));
    EXPECT_EQ(spacer->exitCode(), 0);
    // One more tile and no more: the command that waited did its work once.
    EXPECT_EQ(status()["apps"].toInt(), before + 1);
}

// While a command runs, the window's own writes wait for its end and then run, each once.
TEST_F(Commands, AnOutsideOperationHoldsTheWindowsWrites)
{
    // No second process is needed here: the gate is told directly that an outside operation has
    // begun and, later, that it has ended.
    AppCore core;
    core.gate().setOutsideOperation(true);
    EXPECT_TRUE(core.gate().busy());
    // A value from enter() is a refusal; an empty result would mean that the gate was entered.
    EXPECT_TRUE(core.gate().enter().has_value()) << "no operation of the window's own meanwhile";
    // Empties the log kept in memory, so that a line found below can only come from this write.
    ActivityLog::resetMemory();
    // The result is ok although nothing has been written yet: the value is taken over at once and
    // its command is kept for later.
    EXPECT_TRUE(await(core.dock().writeSetting(dockKey(DockSetting::size), 64.0)).ok());
    EXPECT_EQ(core.dock().settings().size, 64.0) << "the screen shows the value at once";
    EXPECT_TRUE(ActivityLog::lines().isEmpty()) << "the write waits";
    core.gate().setOutsideOperation(false);
    EXPECT_TRUE(eventually([&] { return home.read("tilesize") == "64"; }));
    // Exactly one line: the held-back write must not run a second time when the gate opens.
    EXPECT_EQ(ActivityLog::lines().join('\n').count("tilesize -int 64"), 1);
}

// The preset card's Export… and Import…: the file dialog's answer decides the file and its form.
TEST_F(Commands, TheWindowExportsAndImportsThroughTheFileDialog)
{
    ASSERT_TRUE(home.write("tilesize", "-int", "64"));
    // A colon and a slash are fine in a preset's name but awkward in a file's, which the suggested
    // name further down has to deal with.
    ASSERT_EQ(baylo({"preset", "save", "Studio: A/B"}).code, 0);
    // Shared with the services, so the test can still set the answers and look at what was asked.
    auto files = std::make_shared<ScriptedFileDialogs>();
    engine::Services::instance().setFileDialogs(files);
    baylo::test::ScriptedDialogs dialogs;
    AppCore core;
    core.setDialogs(&dialogs);
    await(core.presets().loadList());
    ASSERT_EQ(core.presets().presets().size(), 1);
    const Preset saved = core.presets().presets()[0];

    QTemporaryDir out;
    // Used up in order, one for each dialog: a script, a preset file, and no answer, which stands
    // for a cancelled dialog.
    files->answers = {out.filePath("studio.sh"), out.filePath("studio.baylo"), std::nullopt};
    const baylo::Outcome script = await(core.transfer().exportToChosenFile(saved));
    EXPECT_EQ(script.message, "\"Studio: A/B\" exported");
    ASSERT_TRUE(QFileInfo::exists(out.filePath("studio.sh")));
    EXPECT_TRUE(readAll(out.filePath("studio.sh")).startsWith("#!/bin/sh\n")) << "a script, by its name";
    ASSERT_EQ(files->asked.size(), 1);
    EXPECT_TRUE(files->asked[0].save);
    // The colon and the slash have both become hyphens.
    EXPECT_EQ(files->asked[0].suggestedName, "Studio- A-B.baylo");
    EXPECT_TRUE(await(core.transfer().exportToChosenFile(saved)).ok());
    ASSERT_TRUE(QFileInfo::exists(out.filePath("studio.baylo")));
    EXPECT_TRUE(readAll(out.filePath("studio.baylo")).startsWith("{\"format\":\"baylo-preset\""));
    // Taken just before the cancelled export, which must not add a line to the log.
    const qsizetype lines = ActivityLog::lines().size();
    EXPECT_TRUE(await(core.transfer().exportToChosenFile(saved)).cancelled());
    EXPECT_EQ(ActivityLog::lines().size(), lines) << "a cancelled dialog does nothing";

    files->answers = {out.filePath("studio.baylo")};
    const baylo::Outcome imported = await(core.transfer().importChosenFile());
    ASSERT_EQ(core.presets().presets().size(), 2);
    // The imported preset comes first in the list, with a number because its name was taken.
    EXPECT_EQ(core.presets().presets()[0].name(), "Studio: A/B (2)");
    EXPECT_FALSE(files->asked.last().save);
    EXPECT_EQ(imported.message, "\"Studio: A/B (2)\" imported");
    EXPECT_TRUE(imported.ok());
    // The services outlive this test, so the scripted dialogs are taken out again before the next
    // one runs.
    engine::Services::instance().setFileDialogs(nullptr);
}

// Takes one change back, finds nothing further to undo, and does it again, checking the history
// and the Dock's preference along the way.
TEST_F(Commands, UndoRedoAndHistory)
{
    ProgramRun run = baylo({"set", "size", "64"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    run = baylo({"history"});
    EXPECT_EQ(run.code, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << run.out.toStdString();
    // 48 is what the size reads as while its key is unset; this home never had it written.
    EXPECT_TRUE(lines[0].endsWith("\tIcon size 48 → 64")) << lines[0].toStdString();

    run = baylo({"undo"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Undone: Icon size 48 → 64")) << run.err.toStdString();
    // Undo brings back the absent key instead of writing 48 into it.
    EXPECT_EQ(home.read("tilesize"), std::nullopt);
    // There was a single step, so a second undo fails with 1 and says why.
    run = baylo({"undo"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Nothing to undo")) << run.err.toStdString();

    run = baylo({"history", "--json"});
    EXPECT_EQ(run.code, 0);
    const QJsonObject journal = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // An undone step moves from one list to the other: none left to undo, one to redo, with the
    // same label.
    EXPECT_TRUE(journal["undo"].toArray().isEmpty());
    ASSERT_EQ(journal["redo"].toArray().size(), 1) << run.out.toStdString();
    EXPECT_EQ(journal["redo"][0]["label"].toString(), "Icon size 48 → 64");

    run = baylo({"redo"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(home.read("tilesize"), "64");
    // An extra word and an unknown option are both refused as wrong command lines.
    EXPECT_EQ(baylo({"redo", "again"}).code, 2);
    EXPECT_EQ(baylo({"history", "--all"}).code, 2);
}

// Rules kept with the preferences: added with a check of what was typed, listed, tried against the context the
// command line sees (no display here), paused and resumed, removed by position or name.
TEST_F(Commands, RulesAreAddedListedCheckedPausedAndRemoved)
{
    // Two conditions joined by a comma, which the printed sentence joins with “and”.
    ProgramRun run =
        baylo({"rules", "add", "--when", "displays>=2,time=18:00-23:00", "--then", "load=Desk", "--name", "Evening"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "Rule 1 added: When 2 displays or more are connected and between 18:00 and 23:00, "
                                 "load Desk");
    // The preset may be made later, so a missing one is a remark beside a successful add, not a
    // refusal.
    EXPECT_TRUE(run.err.contains("No preset is called “Desk” yet")) << run.err.toStdString();
    // In turn: zero displays, a mode that does not exist, no action at all, and the name
    // “evening”, which clashes with “Evening” because names are compared without regard to case.
    for (const QStringList& bad :
         {QStringList{"rules", "add", "--when", "displays=0", "--then", "mode=minimal"},
          QStringList{"rules", "add", "--when", "displays=1", "--then", "mode=tiny"},
          QStringList{"rules", "add", "--when", "displays=1"},
          QStringList{"rules", "add", "--when", "displays=1", "--then", "mode=normal", "--name", "evening"}}) {
        run = baylo(bad);
        EXPECT_EQ(run.code, 2) << bad.join(' ').toStdString();
    }
    EXPECT_EQ(baylo({"rules", "add", "--when", "display!=HDMI-9", "--then", "mode=minimal"}).code, 0);

    run = baylo({"rules", "list"});
    // Four fields separated by tabs. The second rule has no name, so its line ends in an empty
    // field.
    EXPECT_EQ(run.out, "1\tdisplays>=2,time=18:00-23:00\tload=Desk\tEvening\n2\tdisplay!=HDMI-9\tmode=minimal\t\n");
    const QJsonObject listed = QJsonDocument::fromJson(baylo({"rules", "list", "--json"}).out.toUtf8()).object();
    EXPECT_EQ(listed["rules"].toArray().size(), 2);
    // The JSON carries the same sentence that the text output of `check` shows for this rule.
    EXPECT_EQ(listed["rules"][1]["sentence"], "When “HDMI-9” is not connected, switch to Minimal mode");
    EXPECT_TRUE(listed["pausedUntil"].isNull());

    // No display to ask: none is seen, so the first rule cannot match and the second does.
    run = baylo({"rules", "check"});
    EXPECT_TRUE(run.out.contains("displays\tnone seen from here")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("rule\t2\tWhen “HDMI-9” is not connected, switch to Minimal mode"))
        << run.out.toStdString();
    EXPECT_EQ(home.read("static-only"), std::nullopt) << "a check changes nothing";

    run = baylo({"rules", "pause", "30"});
    EXPECT_TRUE(run.out.startsWith("Rules paused until")) << run.out.toStdString();
    // A pause is kept between commands: a separate run of the program still sees it.
    EXPECT_FALSE(QJsonDocument::fromJson(baylo({"rules", "check", "--json"}).out.toUtf8())["pausedUntil"].isNull());
    EXPECT_EQ(baylo({"rules", "pause", "0"}).code, 2);
    EXPECT_EQ(baylo({"rules", "resume"}).out.trimmed(), "Rules act again");
    EXPECT_TRUE(QJsonDocument::fromJson(baylo({"rules", "list", "--json"}).out.toUtf8())["pausedUntil"].isNull());

    // A position past the two rules is a wrong command line, exit 2; a name that no rule has is a
    // failed lookup, exit 1.
    EXPECT_EQ(baylo({"rules", "remove", "3"}).code, 2);
    EXPECT_EQ(baylo({"rules", "remove", "Morning"}).code, 1);
    EXPECT_EQ(baylo({"rules", "remove", "evening"}).out.trimmed(), "Removed: Evening");
    // Removing the first rule moved the other up, so the former rule 2 is now number 1. It has no
    // name, and the message gives its sentence instead.
    EXPECT_EQ(baylo({"rules", "remove", "1"}).out.trimmed(), "Removed: When “HDMI-9” is not connected, switch to "
                                                             "Minimal mode");
    EXPECT_EQ(baylo({"rules", "list"}).out, "");
}

// On an X display the command line asks xrandr for the monitors, as a person at that display sees them.
TEST_F(Commands, RulesCheckSeesTheDisplaysOfAnXDisplay)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xrandr").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xrandr (scripts/setup installs them)";
    // Gives a number from 200 to 899 out of the process id, so tests running side by side seldom
    // meet on one display: process 12345 gets 200 + 445 = 645.
    const QString display = QStringLiteral(":%1").arg(200 + ::getpid() % 700);
    QProcess xvfb;
    xvfb.start("Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted());
    QProcessEnvironment env = environmentFor(home.path(), home.logFile(), runtime.path());
    env.insert("DISPLAY", display);
    // Runs the program with the display in its environment and waits for it, up to a minute.
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(BAYLO_PROGRAM, args);
        p.waitForFinished(60000);
        return ProgramRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                          QString::fromUtf8(p.readAllStandardError())};
    };
    // A started Xvfb is not yet ready for clients, so xrandr is tried until it succeeds once.
    ASSERT_TRUE(eventually([&] {
        QProcess x;
        x.setProcessEnvironment(env);
        x.start("xrandr", {"--listmonitors"});
        return x.waitForFinished(5000) && x.exitCode() == 0;
    })) << "the display came up";
    // Both conditions have to hold: exactly one display, and one called “screen”.
    EXPECT_EQ(run({"rules", "add", "--when", "displays=1,display=screen", "--then", "mode=minimal"}).code, 0);
    const ProgramRun check = run({"rules", "check"});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("display\tscreen\t1280×800")) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("rule\t1\t")) << check.out.toStdString();
    xvfb.terminate();
    // Waits for the server to go, so its QProcess is not destroyed while it still runs.
    xvfb.waitForFinished();
}

// --dock anywhere on the line, or BAYLO_DOCK, chooses the dock; one that names none is refused before anything runs.
TEST_F(Commands, TheDockIsChosenOnTheLineOrRefusedAndNothingIsWritten)
{
    // The option may stand before or after the command, joined by = or as a word of its own, and
    // the dock's name is matched without regard to case.
    const struct {
        QStringList args;
        int code;
        const char* said; // in standard output for 0, in standard error otherwise
    } cases[] = {
        {{"--dock=mac", "status"}, 0, "\ndock: mac\n"},
        {{"status", "--dock", "MAC"}, 0, "\ndock: mac\n"},
        {{"--dock", "nope", "status"}, 2, "--dock takes mac, plank or dash-to-dock, not \"nope\""},
        {{"status", "--dock"}, 2, "--dock needs a dock"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = baylo(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE((c.code == 0 ? run.out : run.err).contains(c.said))
            << c.args.join(' ').toStdString() << ": " << run.out.toStdString() << run.err.toStdString();
    }

    // Kept as an optional: the key may be unset, and then it has to be unset afterwards as well.
    const std::optional<QString> size = home.read("tilesize");
    // Reading is refused as well as writing, so a wrong name cannot pass unnoticed in a command
    // that changes nothing.
    for (const QStringList& args : {QStringList{"status"}, QStringList{"set", "size", "40"}}) {
        QProcess run;
        QProcessEnvironment env = environmentFor(home.path(), home.logFile(), runtime.path());
        env.insert("BAYLO_DOCK", "nope");
        run.setProcessEnvironment(env);
        run.start(BAYLO_PROGRAM, args);
        ASSERT_TRUE(run.waitForFinished(60000)) << args.join(' ').toStdString();
        const QString err = QString::fromUtf8(run.readAllStandardError());
        // A wrong name from the environment gives 1, whereas the same name on the command line
        // gave 2 above.
        EXPECT_EQ(run.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains("BAYLO_DOCK (or --dock) names no dock Baylo manages: “nope”")) << err.toStdString();
    }
    EXPECT_EQ(home.read("tilesize"), size) << "a dock that is not there is never written";
}

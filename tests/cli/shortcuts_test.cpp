// `baylo shortcuts …` as a person runs it: kept in the preferences the window reads, checked before anything is
// kept, and never taking another entry down with it.
#include "tests/cli/commandsfixture.h"

#include <QDirIterator>
#include <QSettings>

using namespace baylo;
using namespace baylo::test;

namespace {

// The preferences file the program writes under the test's HOME.
QString preferencesFile(const QString& home)
{
    // The search goes into subfolders and takes the first .conf file it meets, so it relies on the
    // test's HOME holding just one. An empty result means nothing has been written yet, and the
    // caller has to check for that.
    QDirIterator it(home + "/.config", {"*.conf"}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

} // namespace

TEST_F(Commands, ShortcutsAreSetListedAndCleared)
{
    // Before anything is set, the list still has a row for each action: id, keys and label,
    // separated by tabs. The JSON checks further down index into this same order.
    ProgramRun run = baylo({"shortcuts", "list"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "toggle-mode\tnone\tToggle Minimal/Normal\n"
                                     "next-preset\tnone\tLoad the next preset\n"
                                     "undo\tnone\tUndo the last change\n"
                                     "show-window\tnone\tShow or hide the window\n");

    // Typed order and case don't matter: "alt+ctrl+m" comes back as Ctrl+Alt+M.
    run = baylo({"shortcuts", "set", "toggle-mode", "alt+ctrl+m"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "Toggle Minimal/Normal: Ctrl+Alt+M");
    // The notice goes to the error stream, so standard output holds just the result line.
    EXPECT_TRUE(run.err.contains("The running Baylo takes the key")) << run.err.toStdString();
    // A function key is accepted without a modifier, unlike the plain letter refused in the next
    // test.
    EXPECT_EQ(baylo({"shortcuts", "set", "show-window", "F5"}).code, 0);

    const QJsonArray listed =
        QJsonDocument::fromJson(baylo({"shortcuts", "list", "--json"}).out.toUtf8())["shortcuts"].toArray();
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[0]["action"], "toggle-mode");
    EXPECT_EQ(listed[0]["keys"], "Ctrl+Alt+M");
    // An action without keys is null in the JSON, where the plain list prints "none".
    EXPECT_TRUE(listed[1]["keys"].isNull());
    EXPECT_EQ(listed[3]["keys"], "F5");
    EXPECT_EQ(listed[3]["label"], "Show or hide the window");

    run = baylo({"shortcuts", "clear", "toggle-mode"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "Toggle Minimal/Normal: none");
    EXPECT_TRUE(baylo({"shortcuts", "list"}).out.startsWith("toggle-mode\tnone\t"));
    // Clearing one action leaves the other's keys in place.
    EXPECT_TRUE(baylo({"shortcuts", "list"}).out.contains("show-window\tF5\t"));
}

// Nothing is kept from a command line that is wrong: exit status 2 and the reason, keys and all entries as they
// were.
TEST_F(Commands, ShortcutsRefuseBadKeysUnknownActionsAndSharedKeys)
{
    // This entry is what the shared-key case collides with, and what the list at the end must
    // still show.
    ASSERT_EQ(baylo({"shortcuts", "set", "undo", "Ctrl+Alt+Z"}).code, 0);
    // Shift alone doesn't count as a modifier, so Shift+Z is refused like Z. The shared-key case
    // types "ctrl+ALT+z" to show that keys are compared after they are normalised, not as typed.
    const struct {
        QStringList args;
        const char* says;
    } refused[] = {
        {{"shortcuts", "set", "undo", "Z"}, "“Z” needs Ctrl (Command on a Mac), Alt or Meta"},
        {{"shortcuts", "set", "undo", "Shift+Z"}, "needs Ctrl"},
        {{"shortcuts", "set", "undo", "Ctrl+Hyper"}, "“Hyper” is not a key Baylo can take"},
        {{"shortcuts", "set", "redo", "Ctrl+Alt+R"}, "there is no action “redo”"},
        {{"shortcuts", "set", "next-preset", "ctrl+ALT+z"},
         "Ctrl+Alt+Z is already the shortcut of “Undo the last change” (undo)"},
        {{"shortcuts", "clear", "everything"}, "there is no action"},
        {{"shortcuts", "set", "undo"}, ""},
    };
    for (const auto& r : refused) {
        const ProgramRun run = baylo(r.args);
        EXPECT_EQ(run.code, 2) << r.args.join(' ').toStdString();
        // The expected texts contain curly quotes, so they are decoded as UTF-8 before the search.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.says))) << run.err.toStdString();
    }
    const QString list = baylo({"shortcuts", "list"}).out;
    EXPECT_TRUE(list.contains("undo\tCtrl+Alt+Z\t")) << list.toStdString();
    EXPECT_TRUE(list.contains("next-preset\tnone\t")) << list.toStdString();
}

// An entry the program cannot read (written by hand, or by a later Baylo) is listed as such and survives every
// other change.
TEST_F(Commands, ShortcutsKeepAnEntryThatDoesNotRead)
{
    // Setting a shortcut first makes the program create its preferences file, so the test can edit
    // it at the path the program itself uses.
    ASSERT_EQ(baylo({"shortcuts", "set", "toggle-mode", "Ctrl+Alt+M"}).code, 0);
    const QString file = preferencesFile(home.path());
    ASSERT_FALSE(file.isEmpty()) << "no preferences file under " << home.path().toStdString();
    {
        // The inner scope matters: QSettings writes pending changes when it is destroyed, so the
        // file is on disk before the program runs again. The undo entry holds an array where the
        // other entry holds a string, which makes it unreadable while the JSON as a whole still
        // parses.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("shortcuts", R"({"toggle-mode": "Ctrl+Alt+M", "undo": ["Ctrl+Z"]})");
    }
    ProgramRun run = baylo({"shortcuts", "list"});
    // An unreadable entry is a warning, not a failure: the list still exits with 0.
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.contains("undo\tunreadable\t")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("could not be read and are kept")) << run.err.toStdString();

    // Both a set and a clear are run, because each of them changes the stored entries and must
    // carry the unreadable one along.
    ASSERT_EQ(baylo({"shortcuts", "set", "show-window", "Meta+W"}).code, 0);
    ASSERT_EQ(baylo({"shortcuts", "clear", "toggle-mode"}).code, 0);
    // The stored JSON is read directly, since the list would just say "unreadable" and couldn't
    // show that the array came through unchanged.
    const QJsonObject kept =
        QJsonDocument::fromJson(QSettings(file, QSettings::IniFormat).value("shortcuts").toString().toUtf8()).object();
    EXPECT_EQ(kept["undo"], QJsonArray{"Ctrl+Z"});
    EXPECT_EQ(kept["show-window"], "Meta+W");
    // A cleared action is removed from the object, not kept with an empty value.
    EXPECT_FALSE(kept.contains("toggle-mode"));
}

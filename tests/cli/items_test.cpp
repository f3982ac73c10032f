// `baylo items …` end to end: the real program against a Dock of its own, as a person or a script runs it.

#include "app/dock/dockcommands.h"
#include "app/dock/dockitems.h"
#include "app/dock/itemedits.h"
#include "tests/cli/commandsfixture.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace baylo;
using baylo::test::bash;
using baylo::test::Commands;
using baylo::test::ProgramRun;
using baylo::test::readAll;

namespace {

// Adds things to put in the Dock to the program runs and the Dock that `Commands` gives: an app, a
// folder, and helpers that read and replace the items. Each test gets its own, so changes do not
// carry over from one test to the next.
class Items : public Commands {
protected:
    Items()
    {
        // Bare folders are enough: the ".app" folder is taken as an app and lands among the apps,
        // the other among the others. The space in "Work Files" tests the quoting along the way to
        // the Dock's settings and the log.
        QDir(apps.path()).mkpath("Tools.app/Contents");
        QDir(apps.path()).mkpath("Work Files");
    }

    QString tools() const { return apps.path() + "/Tools.app"; }
    QString folder() const { return apps.path() + "/Work Files"; }

    // The Dock's items by name: "apps: Launchpad, Safari | others: Downloads".
    QString names() const
    {
        // Each line of the list holds position, section, kind, label and path with tabs between
        // them, as in "1, apps, app, App 60, /Applications/App 60.app".
        const ProgramRun run = baylo({"items", "list"});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        QStringList apps, others;
        for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            // An item without a label goes by its kind. `value` gives an empty string for a field
            // that is not there, so a short line does no harm.
            const QString name = f.value(3).isEmpty() ? f.value(2) : f.value(3);
            (f.value(1) == "apps" ? apps : others).append(name);
        }
        // A section without items leaves just its heading and a trailing space, "others: ", which
        // the expected texts have to repeat.
        return "apps: " + apps.join(", ") + " | others: " + others.join(", ");
    }

    // Puts `items` in the Dock's place, the Dock stopped meanwhile, and waits for the new Dock.
    void replaceItems(const QList<NewItem>& appItems)
    {
        // Starts from the Dock's present domain, so its other settings go back unchanged and only
        // the items differ. Clearing with no section named empties both apps and others.
        DockItems items(parsePlistXml(home.exported()));
        (void)items.clear({});
        // With no place given each tile goes to the end, so the Dock shows them in the order of
        // the list.
        for (const NewItem& i : appItems)
            (void)items.insert(tileFor(i), ItemSection::apps, {});
        const QString file = apps.path() + "/domain.plist";
        QFile out(file);
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // with the old Dock.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(writePlistXml(items.domain()));
        // Closed before the command runs, as the text may still be in the buffer and the command
        // reads the file from disk.
        out.close();
        // Taken before the Dock is replaced; read afterwards it could already be the new Dock's
        // number, and the wait would have nothing to tell apart.
        const qint64 dock = home.dockPid();
        ASSERT_TRUE(bash(restoreSnapshotCommand(file)).ok());
        ASSERT_NE(home.waitForNewDock(dock), 0);
    }

    // Also holds the domain file that replaceItems writes, beside the app and the folder.
    QTemporaryDir apps;
};

// The items a fresh test HOME starts with: twelve apps and one folder. The positions in the tests
// below are counted from this list.
const QString kFactory = "apps: Launchpad, Safari, Messages, Mail, Maps, Photos, FaceTime, Calendar, Notes, Music, "
                         "App Store, System Settings | others: Downloads";

} // namespace

// One Dock through a run of changes as a script would make them: each command's exit status, what it says,
// where the items are after it; then the history holds each change under its label, and undo takes one back.
TEST_F(Items, EachCommandChangesTheDockAsAsked)
{
    // Fatal, since each step below counts on this starting order.
    ASSERT_EQ(names(), kFactory);
    // The rows build on each other, so their order matters. Tools starts among the apps and moves
    // to the others behind Work Files, which went in before Downloads; that makes three others to
    // remove at the end. The spacer put at the beginning is what `--position 1` then removes. The
    // second row names the same app with a slash and another label and must not add it twice.
    const struct {
        QStringList args;
        int code;
        const char* said;
        const char* after; // the apps, then the others; nullptr: as before
    } steps[] = {
        {{"add", tools(), "--position", "2"},
         0,
         "Tools added",
         "apps: Launchpad, Tools, Safari, Messages, Mail, Maps, Photos, FaceTime, Calendar, Notes, Music, App Store, "
         "System Settings | others: Downloads"},
        {{"add", tools() + "/", "--label", "Other"}, 0, "Tools is in the Dock already (apps 2)", nullptr},
        {{"add", folder(), "--view", "grid", "--display", "folder", "--sort", "kind", "--before", "downloads"},
         0,
         "Work Files added",
         nullptr},
        {{"add", "https://example.com/", "--label", "Example", "--section", "apps", "--position", "end"},
         0,
         "Example added",
         nullptr},
        {{"add", "--spacer", "small", "--position", "beginning"}, 0, "Small spacer added", nullptr},
        {{"move", "tools", "--after", "Work Files"}, 0, "Tools moved after Work Files", nullptr},
        {{"remove", "Example"}, 0, "Example removed", nullptr},
        {{"remove", "--position", "1"}, 0, "Small spacer removed", nullptr},
        {{"remove", "--all", "--section", "others", "--yes"},
         0,
         "3 items removed",
         "apps: Launchpad, Safari, Messages, Mail, Maps, Photos, FaceTime, Calendar, Notes, Music, App Store, System "
         "Settings | others: "},
    };
    for (const auto& s : steps) {
        const ProgramRun run = baylo(QStringList{"items"} + s.args);
        const std::string what = s.args.join(' ').toStdString();
        EXPECT_EQ(run.code, s.code) << what << ": " << run.err.toStdString();
        // Messages to a person are looked for on standard error; standard output is kept for what
        // a script reads, such as the lists.
        EXPECT_TRUE(run.err.contains(s.said)) << what << ": " << run.err.toStdString();
        // Without a layout in the row nothing is compared here, and the step shows only its status
        // and its message.
        if (s.after) {
            EXPECT_EQ(names(), QString::fromUtf8(s.after)) << what;
        }
    }

    const ProgramRun history = baylo({"history"});
    QStringList labels;
    // Keeps what follows the first tab, which leaves the label alone.
    for (const QString& line : history.out.split('\n', Qt::SkipEmptyParts))
        labels.append(line.section('\t', 1));
    // Newest first, and eight labels for nine steps: adding Tools a second time changed nothing
    // and so left no entry.
    EXPECT_EQ(labels,
              (QStringList{"Remove 3 items", "Remove small spacer", "Remove Example", "Move Tools after Work Files",
                           "Add small spacer", "Add Example", "Add Work Files", "Add Tools"}));
    const QByteArray log = readAll(home.logFile());
    // The log quotes the argument that has a space, so the heading reads as it would be typed.
    EXPECT_TRUE(log.contains("════ ITEMS: move tools --after \"Work Files\" ════")) << log.toStdString();
    EXPECT_TRUE(log.contains("  ✅ ITEMS: Move Tools after Work Files"));

    // Takes back only the latest change, the removal of three items. They return in their old
    // order, while the app and the spacer removed earlier stay away.
    ASSERT_EQ(baylo({"undo"}).code, 0);
    EXPECT_EQ(names(), "apps: Launchpad, Safari, Messages, Mail, Maps, Photos, FaceTime, Calendar, Notes, Music, "
                       "App Store, System Settings | others: Work Files, Tools, Downloads");
    const ProgramRun json = baylo({"items", "list", "--section", "others", "--json"});
    const QJsonArray others = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(others.size(), 3) << json.out.toStdString();
    EXPECT_EQ(others[0].toObject()["kind"].toString(), "folder");
    EXPECT_EQ(others[0].toObject()["path"].toString(), folder());
    // Compares the whole object, so an option that was not asked for would fail as well as a
    // missing one.
    EXPECT_EQ(others[0].toObject()["options"].toObject(),
              (QJsonObject{{"view", "grid"}, {"display", "folder"}, {"sort", "kind"}}));
    EXPECT_EQ(others[1].toObject()["label"].toString(), "Tools");
    // Positions count from 1 within a section, so index 1 of the array is position 2.
    EXPECT_EQ(others[1].toObject()["position"].toInt(), 2);

    // The name is matched without regard to case, and the answer is the section and the position
    // with a tab between.
    ProgramRun found = baylo({"items", "find", "WORK FILES"});
    EXPECT_EQ(found.code, 0);
    EXPECT_EQ(found.out, "others\t1\n");
    // Maps is among the apps, so a search kept to the others must miss it. The status is then 1,
    // which lets a script tell "not there" from a line that was typed wrong.
    found = baylo({"items", "find", "Maps", "--section", "others"});
    EXPECT_EQ(found.code, 1);
    EXPECT_TRUE(found.err.contains("no item in the Dock is called \"Maps\"")) << found.err.toStdString();
}

// A request that cannot be carried out runs nothing that changes the Dock: the domain, the history and the
// file system stay as they were, whatever the label or path holds.
TEST_F(Items, WhatCannotBeDoneChangesNothing)
{
    // No command here creates this file on purpose. It appears only if a label or a path below is
    // run by a shell as text of its own.
    const QString planted = apps.path() + "/planted";
    const QByteArray domain = home.exported();
    // Status 2 is for a request wrong in itself, such as position 0 or two places at once. Status
    // 1 is for one that does not fit the Dock as it is, such as position 40 or 14 with twelve
    // apps. Each row expects the Dock untouched by the rows before it.
    const struct {
        QStringList args;
        int code;
        const char* said;
    } refused[] = {
        {{"remove", "$(touch " + planted + ")"}, 1, "no item in the Dock is called"},
        {{"add", apps.path() + "/x; touch " + planted}, 2, "nothing is at"},
        {{"add", tools(), "--label", "a\nb"}, 2, "one line of text"},
        {{"add", tools(), "--view", "grid"}, 2, "a folder's options"},
        {{"add", folder(), "--sort", "size"}, 2, "--sort is one of name, dateadded"},
        {{"add", tools(), "--position", "0"}, 2, "a position is a number from 1"},
        {{"add", tools(), "--position", "40"}, 1, "position 40 is past the end of apps"},
        {{"add", tools(), "--position", "2", "--after", "Mail"}, 2, "give one of them"},
        {{"add", tools(), "--section", "middle"}, 2, "a section is apps or others"},
        {{"add", "--spacer", "huge"}, 2, "a spacer is regular, small or flex"},
        {{"add", "http://"}, 2, "names no host"},
        {{"add"}, 2, "name the app, folder or file"},
        {{"move", "Mail"}, 2, "say where"},
        {{"move", "Mail", "--after", "Mail"}, 1, "beside itself"},
        {{"remove"}, 2, "name one item"},
        {{"remove", "Mail", "--all"}, 2, "name one item"},
        {{"remove", "--all"}, 2, "pass --yes"},
        {{"remove", "--position", "14"}, 1, "apps has no item at position 14"},
    };
    for (const auto& r : refused) {
        const ProgramRun run = baylo(QStringList{"items"} + r.args);
        const std::string what = r.args.join(' ').toStdString();
        EXPECT_EQ(run.code, r.code) << what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(r.said)) << what << ": " << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(planted));
    // Compares the whole export with the one taken before the first row, so a change to another
    // setting would show as well.
    EXPECT_EQ(home.exported(), domain);
    EXPECT_EQ(baylo({"history"}).out, "");

    // Minimal mode brings its own items back on the way to Normal: a change now would be lost then.
    ASSERT_EQ(baylo({"mode", "minimal"}).code, 0);
    // Kept to the end, after the comparisons above, so that switching the mode cannot disturb
    // them.
    const ProgramRun minimal = baylo({"items", "add", tools()});
    EXPECT_EQ(minimal.code, 1);
    EXPECT_TRUE(minimal.err.contains("Minimal mode")) << minimal.err.toStdString();
}

// Sixty items and none: both are read, changed and listed.
TEST_F(Items, AFullDockAndAnEmptyOne)
{
    // None of these apps has to exist on disk. The tiles go straight into the domain, past `items
    // add`, which turns away a path with nothing at it.
    QList<NewItem> many;
    for (int i = 1; i <= 60; ++i) {
        NewItem item;
        item.kind = ItemKind::app;
        item.label = QStringLiteral("App %1").arg(i);
        item.path = QStringLiteral("/Applications/App %1.app").arg(i);
        many.append(item);
    }
    replaceItems(many);
    // Moving the last of sixty to the front shifts each of the others by one, so App 59 ends at
    // position 60.
    ProgramRun run = baylo({"items", "move", "App 60", "--position", "beginning"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    run = baylo({"items", "list", "--section", "apps"});
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Fatal, because first() and last() need a list that is not empty.
    ASSERT_EQ(lines.size(), 60);
    EXPECT_EQ(lines.first(), "1\tapps\tapp\tApp 60\t/Applications/App 60.app");
    EXPECT_EQ(lines.last(), "60\tapps\tapp\tApp 59\t/Applications/App 59.app");

    replaceItems({});
    EXPECT_EQ(baylo({"items", "list"}).out, "");
    run = baylo({"items", "remove", "--all", "--yes"});
    // Having nothing to remove counts as success, so a script can clear a Dock without looking at
    // it first.
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.contains("There were no items to remove")) << run.err.toStdString();
    run = baylo({"items", "add", tools()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The first item in an empty Dock still finds its section.
    EXPECT_EQ(names(), "apps: Tools | others: ");
}

// An admin's changes to other users' Docks: a user logged in (her Dock restarts on the change), one who is not (his
// file is replaced, keeping its mode), one who never ran the Dock (passed over) and the template; none of it
// touches the admin's own Dock or undo history.
TEST_F(Items, AnAdminChangesOtherUsersDocks)
{
    baylo::test::DockSimHome ann("ann");
    // The folder that holds her HOME serves as the folder of all users' homes, so bob and cy are
    // made beside it.
    const QString homes = QFileInfo(ann.path()).path();
    QTemporaryDir templ;
    const QString bob = homes + "/bob";
    // The three paths differ on purpose: bob and the template get a folder for preferences, cy
    // only a Library, as in a HOME where the Dock has not saved anything.
    for (const QString& prefs :
         {bob + "/Library/Preferences", homes + "/cy/Library", templ.path() + "/Library/Preferences"})
        ASSERT_TRUE(QDir().mkpath(prefs));
    const QString bobFile = bob + "/Library/Preferences/com.apple.dock.plist";
    const QString templFile = templ.path() + "/Library/Preferences/com.apple.dock.plist";
    // Both files start as XML copies of her Dock's settings, so each begins with the same items.
    // The file is closed at the end of each turn, before the program reads it.
    for (const QString& file : {bobFile, templFile}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ann.exported());
    }
    // Mode 0640 is unlike what a newly made file or a private one usually gets, so a replacement
    // that did not copy the mode would show below.
    ASSERT_TRUE(QFile::setPermissions(bobFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Reads another HOME through the program itself and keeps the fourth field, the label, of each
    // item among the others.
    const auto namesOf = [&](const QString& home) {
        const ProgramRun run = baylo({"items", "list", "--section", "others", "--home", home});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        QStringList labels;
        for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts))
            labels.append(line.section('\t', 3, 3));
        return labels.join(", ");
    };

    const qint64 annDock = ann.dockPid();
    // One run covers every home in the folder and the template, and the user without Dock settings
    // must not turn the status into a failure.
    ProgramRun run = baylo({"items", "add", folder(), "--all-users", "--homes", homes, "--template", templ.path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The line break after her message matters: it rules out a note in brackets like the ones that
    // bob and the template get.
    for (const QString& said :
         {ann.path() + ": Work Files added\n", bob + ": Work Files added (the Dock shows it at the next login)",
          homes + "/cy: there are no Dock settings in " + homes + "/cy yet; passed over",
          templ.path() + ": Work Files added (accounts made from now on start with it)"})
        EXPECT_TRUE(run.err.contains(said)) << said.toStdString() << "\nin:\n" << run.err.toStdString();
    EXPECT_NE(ann.waitForNewDock(annDock), 0) << "her Dock restarts to show the change";
    for (const QString& home : {ann.path(), bob, templ.path()})
        EXPECT_EQ(namesOf(home), "Downloads, Work Files") << home.toStdString();
    // The file went in as XML and has to come out in the binary form, whose first eight bytes are
    // these.
    EXPECT_EQ(readAll(bobFile).left(8), "bplist00");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(bobFile).constData(), &st), 0);
    // The mask drops the bits for the file's type and leaves the permissions: 0640, read and write
    // for the owner, read for the group.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No file with this ending may stay behind beside the finished one.
    EXPECT_FALSE(QFile::exists(bobFile + ".baylo-new"));
    EXPECT_EQ(names(), kFactory);
    EXPECT_EQ(baylo({"history"}).out, "");

    // Left running, her Dock is not restarted; told so.
    const qint64 running = ann.dockPid();
    run = baylo({"items", "move", "Work Files", "--position", "beginning", "--home", ann.path(), "--no-restart"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("the Dock was left running")) << run.err.toStdString();
    // The same process number shows that the Dock was not restarted, whatever the message says.
    EXPECT_EQ(ann.dockPid(), running);

    // The last row contrasts with the run above: a HOME without Dock settings is passed over with
    // `--all-users`, but is an error with status 1 when it is named by `--home`.
    const struct {
        QStringList args;
        int code;
        QString said;
    } refused[] = {
        {{"add", folder(), "--home", homes + "/nobody"}, 2, homes + "/nobody is not a folder"},
        {{"add", folder(), "--home", bob, "--all-users"}, 2, "give one of them"},
        {{"add", folder(), "--homes", homes}, 2, "--homes and --template go with --all-users"},
        {{"add", folder(), "--home", homes + "/cy"}, 1, "there are no Dock settings in " + homes + "/cy yet"},
    };
    const QByteArray bobBefore = readAll(bobFile);
    for (const auto& r : refused) {
        run = baylo(QStringList{"items"} + r.args);
        EXPECT_EQ(run.code, r.code) << r.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(r.said)) << run.err.toStdString();
    }
    // Compared once after all the rows, two of which name other homes; the row that names bob
    // together with `--all-users` must not have written to his file.
    EXPECT_EQ(readAll(bobFile), bobBefore);
}

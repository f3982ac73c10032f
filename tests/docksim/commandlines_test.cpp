// Every command line Baylo runs against the Dock, exactly as it runs them, against docksim: its
// output and exit code where callers read them, and its effect on the domain and the Dock.

#include "tests/docksim/docksimtest.h"
#include "tests/support/docksimhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using baylo::test::bash;
using baylo::test::BashRun;
using baylo::test::DockSimHome;

namespace {

// One command line with what it must print, return and cause. The rows run in order against one
// home, and each starts from the domain and the Dock that the rows before it left.
struct Row {
    QString label;
    // Runs before the test notes which Dock is alive, so a setup may itself kill the Dock.
    QString setup;               // run first with the tools; must succeed
    QString command;             // the command line as Baylo runs it
    std::optional<int> exitCode; // where a caller looks at it
    // No value means that the output is not looked at; an empty string means that the command must
    // print nothing.
    std::optional<QString> out;  // trimmed, as the runner hands it on
    // Set for lines that end the Dock. The test then waits for a Dock with another process id
    // before it goes on to `check`.
    bool restartsDock = false;   // a new Dock must come up and read the domain
    // Called last, after a new Dock has come up where one is due, so it may look at the Dock's
    // state as well as at the domain.
    std::function<void(const DockSimHome&)> check;
};

struct Key {
    const char* name;
    const char* unsetEcho;
    const char* writeArgs;
    const char* printed;
};

// Each written value differs from the one echoed for an unset key, so a read that failed and fell
// through to its echo cannot pass as a read of the set key. Booleans are written as true or false
// but printed as 1 or 0.
const Key keys[] = {
    {"static-only", "0", "-bool true", "1"},
    {"showhidden", "0", "-bool true", "1"},
    {"autohide", "0", "-bool true", "1"},
    {"autohide-time-modifier", "1", "-float 0.5", "0.5"},
    {"mineffect", "genie", "-string scale", "scale"},
    {"orientation", "bottom", "-string left", "left"},
    {"show-recents", "1", "-bool false", "0"},
    {"show-process-indicators", "1", "-bool false", "0"},
    {"minimize-to-application", "0", "-bool true", "1"},
    {"tilesize", "48", "-int 36", "36"},
    {"magnification", "0", "-bool true", "1"},
    {"largesize", "128", "-int 96", "96"},
    {"autohide-delay", "0.2", "-float 0.15", "0.15"},
    {"scroll-to-open", "0", "-bool true", "1"},
    {"enable-spring-load-actions-on-all-items", "0", "-bool true", "1"},
    {"expose-group-apps", "0", "-bool true", "1"},
};

// `shown` is the value in the Dock's own state, with its JSON type: true and not 1, a number and
// not its text.
struct Writer {
    const char* args;
    const char* key;
    QJsonValue shown;
};

// grep -c prints 0 and fails when nothing matches, but the pipeline's status is that of head,
// which succeeds. So the echo adds no second 0 here, unlike in fcLine().
const QString lcLine = QStringLiteral("defaults read com.apple.dock persistent-apps 2>/dev/null|grep -c "
                                      "'tile-type' 2>/dev/null|head -1||echo 0");
// Counts the tiles of the whole domain and not just the pinned apps, so a factory Dock gives 13:
// twelve apps and the Downloads stack. grep -o puts each match on its own line for wc, and tr
// drops the blanks that some versions of wc pad the number with.
const QString domainCount = QStringLiteral(
    "defaults export com.apple.dock - 2>/dev/null | grep -o '<key>tile-type</key>' | wc -l | tr -d \" \"");
const QString backup = QStringLiteral("~/dock_settings_backup.plist");
// Thirty tries, 0.2 seconds apart, so about six seconds at most. The loop's status is that of its
// last command: 0 after the break, 1 when the last pgrep still found no Dock.
const QString dockUp =
    QStringLiteral("for i in $(seq 1 30); do sleep 0.2; pgrep -x -u \"$(id -u)\" Dock > /dev/null && break; done");
// A stopped Dock cannot write its own tiles back over a change to the domain. The pgrep is limited
// to this user's id, since others on the machine may have a Dock too.
const QString freeze = QStringLiteral("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null");
// SIGKILL also ends a stopped process and leaves it no chance to save anything on the way out.
const QString kill9 = QStringLiteral("kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null");
// Joined by semicolons and closed with true, so the Dock is restarted and the line returns 0
// whether or not the flag was set.
const QString noFlag = "defaults delete com.apple.dock static-only 2>/dev/null; " + kill9 + "; true";
// The change between the freeze and the kill; the line exits with the change's status.
QString frozen(const QString& change) { return freeze + "; " + change + "; s=$?; " + kill9 + "; exit $s"; }
// Deleting a domain that does not exist fails, though the goal is reached. The second half turns
// that into success when the domain cannot be read, so the change fails only if the delete failed
// and the domain is still there.
const QString factoryReset =
    frozen("{ defaults delete com.apple.dock 2>/dev/null || ! defaults read com.apple.dock > /dev/null 2>&1; }");
const QString addSpacer =
    frozen("defaults write com.apple.dock persistent-apps -array-add '{\"tile-type\"=\"spacer-tile\";}'");
// The flag is deleted only after an import that worked, and the closing true keeps a backup
// without the flag from counting as a failure. If the import fails, the flag stays as it was and
// the line returns that failure.
const QString restoreBackup = frozen("defaults import com.apple.dock ~/dock_settings_backup.plist && { defaults delete "
                                     "com.apple.dock static-only 2>/dev/null; true; }");
// Without the option -k, launchctl starts the agent only if it is not running, so a living Dock is
// not restarted.
const QString kickstart = QStringLiteral("launchctl kickstart gui/$(id -u)/com.apple.Dock.agent");
// Prints "running" when this user has a Dock, "down" when there is none but launchd knows its
// agent, and nothing when neither holds. It returns 0 in all three cases, so the answer lies in
// the text alone.
const QString dockAtStart =
    QStringLiteral("pgrep -x -u \"$(id -u)\" Dock > /dev/null && echo running || { launchctl print "
                   "gui/$(id -u)/com.apple.Dock.agent > /dev/null 2>&1 && echo down; true; }");

// With no match grep -c prints 0 and also fails, so the echo adds a second line: the result is
// "0\n0" and not "0". The path is not quoted, which lets the shell expand a leading tilde.
QString fcLine(const QString& path) { return "plutil -p " + path + " 2>/dev/null|grep -c 'tile-type'||echo 0"; }

QString trimmedOut(const QString& command) { return bash(command).out.trimmed(); }

QString domainText(const QString& domainOrPath) { return bash("defaults read " + domainOrPath).out; }

// The domain a reset Dock writes: the twelve apps, the Downloads stack, none of the settings.
// (The state's "domain" names only the Dock that wrote it; another may have replaced it since.)
bool isFactoryDock(const DockSimHome& home)
{
    return trimmedOut(lcLine) == "12" &&
           bash("defaults read com.apple.dock persistent-others").out.contains("\"file-label\" = Downloads;") &&
           !home.read("tilesize") && !home.read("static-only");
}

// The values the Dock itself works with. A key that is unset in the domain still has its default
// here: after a factory reset tilesize is 48 although the domain has no such key.
QJsonObject settingsOf(const DockSimHome& home) { return home.state().value("settings").toObject(); }

// A preset load's line: freeze, import, and only then the sixteen writes and the flag for Minimal, kill.
QString presetSetupLine(const QString& plist, bool minimal)
{
    QStringList c = {
        "defaults write com.apple.dock showhidden -bool true",
        "defaults write com.apple.dock autohide -bool true",
        "defaults write com.apple.dock autohide-time-modifier -float 0.5",
        "defaults write com.apple.dock autohide-delay -float 0.0",
        "defaults write com.apple.dock scroll-to-open -bool false",
        "defaults write com.apple.dock enable-spring-load-actions-on-all-items -bool true",
        "defaults write com.apple.dock expose-group-apps -bool false",
        "defaults write com.apple.dock mineffect -string suck",
        "defaults write com.apple.dock orientation -string right",
        "defaults write com.apple.dock show-recents -bool false",
        "defaults write com.apple.dock show-process-indicators -bool true",
        "defaults write com.apple.dock minimize-to-application -bool true",
        "defaults write com.apple.dock tilesize -int 48",
        "defaults write com.apple.dock magnification -bool true",
        "defaults write com.apple.dock largesize -int 128",
    };
    // Last in the chain, so the flag is set only if every write before it worked.
    if (minimal)
        c << "defaults write com.apple.dock static-only -bool true";
    // The exit code tells how far the load came: 1 when the import failed, 2 when a write after it
    // did, 0 otherwise. A flag that came in with the import is deleted first, so `minimal` alone
    // decides the mode. The kill stands behind all three outcomes, so a frozen Dock is not left
    // standing.
    return freeze + "; s=0; if defaults import com.apple.dock " + plist +
           "; then defaults delete com.apple.dock static-only 2>/dev/null; " + c.join(" && ") +
           " || s=2; else s=1; fi; " + kill9 + "; exit $s";
}

// Only builds the texts and checks; nothing runs until the test walks the list. Many rows count on
// what earlier ones left, such as the backup, the flag or the number of tiles, so a row that is
// added, moved or removed can change what later ones must expect.
std::vector<Row> rows(const QString& presetPlist)
{
    std::vector<Row> r;

    // Reading the sixteen settings, first with none of them set (the factory Dock), then set.
    for (const Key& k : keys)
        r.push_back({QStringLiteral("read unset %1").arg(k.name),
                     {},
                     QStringLiteral("defaults read com.apple.dock %1 2>/dev/null||echo '%2'").arg(k.name, k.unsetEcho),
                     0,
                     QString(k.unsetEcho),
                     false,
                     {}});
    // These writes stay in the domain together until the factory reset in the next row clears
    // them, and that gives the reset something real to remove.
    for (const Key& k : keys)
        r.push_back({QStringLiteral("read set %1").arg(k.name),
                     QStringLiteral("defaults write com.apple.dock %1 %2").arg(k.name, k.writeArgs),
                     QStringLiteral("defaults read com.apple.dock %1 2>/dev/null||echo '%2'").arg(k.name, k.unsetEcho),
                     0,
                     QString(k.printed),
                     false,
                     {}});
    r.push_back({"back to the factory Dock", {}, factoryReset, 0, {}, true, [](const DockSimHome& h) {
                     EXPECT_TRUE(isFactoryDock(h));
                     EXPECT_FALSE(h.read("tilesize").has_value());
                 }});

    // Whether a Dock runs, and starting one.
    r.push_back({"a Dock runs at start", {}, dockAtStart, 0, "running", false, {}});
    r.push_back({"the wait finds the Dock", {}, dockUp, 0, {}, false, {}});
    r.push_back({"kickstart leaves a running Dock alone", {}, kickstart, 0, {}, false, {}});

    // Counting tiles.
    r.push_back({"count pinned apps", {}, lcLine, {}, "12", false, {}});
    // One more than the pinned apps in the row above, as the Downloads stack counts too.
    r.push_back({"count every tile of the domain", {}, domainCount, 0, "13", false, {}});
    r.push_back({"count tiles of a missing file", {}, fcLine("~/no-such.plist"), {}, "0\n0", false, {}});

    // Setting writers: each writes and restarts the Dock, which then shows the value.
    const Writer writers[] = {
        {"showhidden -bool true", "showhidden", true},
        {"autohide -bool true", "autohide", true},
        {"magnification -bool true", "magnification", true},
        {"show-recents -bool false", "show-recents", false},
        {"show-process-indicators -bool false", "show-process-indicators", false},
        {"minimize-to-application -bool true", "minimize-to-application", true},
        {"scroll-to-open -bool true", "scroll-to-open", true},
        {"enable-spring-load-actions-on-all-items -bool true", "enable-spring-load-actions-on-all-items", true},
        {"expose-group-apps -bool true", "expose-group-apps", true},
        {"tilesize -int 64", "tilesize", 64},
        {"largesize -int 100", "largesize", 100},
        {"autohide-time-modifier -float 0.5", "autohide-time-modifier", 0.5},
        {"autohide-delay -float 0.15", "autohide-delay", 0.15},
        {"orientation -string left", "orientation", "left"},
        {"mineffect -string scale", "mineffect", "scale"},
        {"autohide-time-modifier -float 1.0", "autohide-time-modifier", 1.0},
        {"autohide-delay -float 0.0", "autohide-delay", 0.0},
        {"magnification -bool false", "magnification", false},
    };
    for (const Writer& w : writers) {
        const QString key = w.key;
        // Copied, because the check runs after rows() has returned, when the array `writers` no
        // longer exists.
        const QJsonValue shown = w.shown;
        r.push_back({QStringLiteral("write %1").arg(w.args),
                     {},
                     QStringLiteral("defaults write com.apple.dock %1 && killall Dock").arg(w.args),
                     0,
                     {},
                     true,
                     [key, shown](const DockSimHome& h) { EXPECT_EQ(settingsOf(h).value(key), shown); }});
    }
    // Reset writers: with the key set the Dock goes back to its default; without it the delete
    // fails and the && keeps the Dock running.
    for (const auto& [key, fallback] : {std::pair{"autohide-time-modifier", 1.0}, std::pair{"autohide-delay", 0.2}}) {
        const QString name = key;
        const QString line = QStringLiteral("defaults delete com.apple.dock %1 && killall Dock").arg(key);
        // 2.5 is neither of the two defaults, so the Dock can only arrive at 1.0 or 0.2 if the
        // delete took effect.
        r.push_back({"reset " + name,
                     "defaults write com.apple.dock " + name + " -float 2.5",
                     line,
                     0,
                     {},
                     true,
                     [name, v = fallback](const DockSimHome& h) {
                         EXPECT_DOUBLE_EQ(settingsOf(h).value(name).toDouble(), v);
                         // The default must come from the Dock and not from a value written into
                         // the domain.
                         EXPECT_FALSE(h.read(name).has_value());
                     }});
        // The row before has just deleted the key. The delete now returns 1 and the killall behind
        // the && is not reached, so no new Dock is expected.
        r.push_back({"reset " + name + " when unset", {}, line, 1, {}, false, {}});
    }

    // Switching to Minimal and back.
    r.push_back({"no backup yet", {}, "test -s " + backup + " && echo ok", 1, "", false, {}});
    // The domain is exported first so that the next row can bring it back. The Dock has to be
    // frozen before the delete, or it could write the domain again before the count. It stays
    // stopped until that next row kills it.
    r.push_back({"count the tiles of a domain that is gone",
                 "defaults export com.apple.dock ~/kept.plist && " + freeze + " && defaults delete com.apple.dock",
                 domainCount,
                 0,
                 "0",
                 false,
                 {}});
    r.push_back({"bring the domain back", {}, frozen("defaults import com.apple.dock ~/kept.plist"), 0, {}, true, {}});
    // The flag is set first, so that the next row has one to drop from the backup.
    r.push_back({"export the backup",
                 "defaults write com.apple.dock static-only -bool true",
                 "defaults export com.apple.dock " + backup,
                 0,
                 {},
                 false,
                 [](const DockSimHome& h) { EXPECT_TRUE(QFile::exists(h.file("dock_settings_backup.plist"))); }});
    r.push_back(
        {"drop the flag from the backup",
         {},
         "/usr/libexec/PlistBuddy -c \"Delete :static-only\" " + backup + " 2>/dev/null; true",
         0,
         {},
         false,
         [](const DockSimHome& h) {
             // Print fails for an entry that does not exist, so exit code 1 is the proof that the
             // flag is gone. The count below shows that the 13 tiles came through the edit.
             EXPECT_EQ(bash("/usr/libexec/PlistBuddy -c \"Print :static-only\" ~/dock_settings_backup.plist").exitCode,
                       1);
             EXPECT_EQ(trimmedOut(fcLine(h.file("dock_settings_backup.plist"))), "13");
         }});
    r.push_back({"drop the flag when it is absent",
                 {},
                 "/usr/libexec/PlistBuddy -c \"Delete :static-only\" " + backup + " 2>/dev/null; true",
                 0,
                 {},
                 false,
                 {}});
    r.push_back({"backup present", {}, "test -s " + backup + " && echo ok", 0, "ok", false, {}});
    r.push_back({"apply Minimal",
                 {},
                 "defaults write com.apple.dock static-only -bool true && killall Dock",
                 0,
                 {},
                 true,
                 [](const DockSimHome& h) {
                     EXPECT_TRUE(h.state()["staticOnly"].toBool());
                     EXPECT_EQ(h.state()["tiles"].toArray().size(), 1); // Finder alone: no app runs
                 }});
    // The NOT_SET echo is a text that the key itself cannot yield, so a flag that is unset can be
    // told from one that is set to false.
    r.push_back({"verify the flag",
                 {},
                 "defaults read com.apple.dock static-only 2>/dev/null||echo 'NOT_SET'",
                 0,
                 "1",
                 false,
                 {}});
    // The good backup is moved aside and a file with just an x takes its place. The restore runs
    // in a subshell because its line ends with an exit, which would otherwise skip the mv that
    // puts the good backup back. Its status is kept in r and handed on after that.
    r.push_back({"restore a backup that cannot be imported leaves the flag",
                 "cp ~/dock_settings_backup.plist ~/good.plist && printf 'x' > ~/dock_settings_backup.plist && "
                 "defaults write com.apple.dock static-only -bool true",
                 "(" + restoreBackup + "); r=$?; mv -f ~/good.plist ~/dock_settings_backup.plist; exit $r",
                 1,
                 {},
                 true,
                 [](const DockSimHome& h) {
                     EXPECT_EQ(h.read("static-only"), "1");
                     EXPECT_EQ(trimmedOut(lcLine), "12");
                 }});
    // The running Dock would write its tiles back over the import; the frozen one is killed instead.
    r.push_back({"restore the backup",
                 "defaults delete com.apple.dock persistent-apps",
                 restoreBackup,
                 0,
                 {},
                 true,
                 [](const DockSimHome& h) {
                     // The two texts can be equal because the flag was dropped from the backup
                     // earlier and the restore deletes it from the domain.
                     EXPECT_EQ(domainText("com.apple.dock"), domainText(h.file("dock_settings_backup.plist")));
                     EXPECT_EQ(trimmedOut(lcLine), "12");
                     EXPECT_FALSE(h.read("static-only").has_value());
                     EXPECT_FALSE(h.state()["staticOnly"].toBool());
                     // The 13 tiles of the domain and Finder, which was the one tile left in
                     // Minimal.
                     EXPECT_EQ(h.state()["tiles"].toArray().size(), 14);
                 }});
    r.push_back(
        {"wait for the Dock", {}, dockUp, 0, {}, false, [](const DockSimHome& h) { EXPECT_NE(h.waitForDock(), 0); }});
    r.push_back({"verify no flag",
                 {},
                 "defaults read com.apple.dock static-only 2>/dev/null||echo 'NOT_SET'",
                 0,
                 "NOT_SET",
                 false,
                 {}});
    r.push_back({"force the flag off",
                 "defaults write com.apple.dock static-only -bool true",
                 "defaults delete com.apple.dock static-only 2>/dev/null; kill -9 $(pgrep -x -u \"$(id -u)\" Dock) "
                 "2>/dev/null; true",
                 0,
                 {},
                 true,
                 [](const DockSimHome& h) {
                     EXPECT_FALSE(h.state()["staticOnly"].toBool());
                     EXPECT_FALSE(h.read("static-only").has_value());
                 }});
    r.push_back({"remove the flag without a backup",
                 "defaults write com.apple.dock static-only -bool true",
                 noFlag,
                 0,
                 {},
                 true,
                 [](const DockSimHome& h) {
                     EXPECT_FALSE(h.state()["staticOnly"].toBool());
                     EXPECT_FALSE(h.read("static-only").has_value());
                 }});
    // The delete finds nothing to remove, but the kill after it runs all the same, so a new Dock
    // is due here too.
    r.push_back({"remove the flag when it is absent", {}, noFlag, 0, {}, true, {}});

    // Spacers and the factory reset.
    r.push_back({"add a spacer", {}, addSpacer, 0, {}, true, [](const DockSimHome& h) {
                     EXPECT_EQ(trimmedOut(lcLine), "13");
                     const QJsonArray tiles = h.state()["tiles"].toArray();
                     // The loop has no break on purpose: it ends with the last tile of the apps
                     // section, which must be the spacer, as -array-add appends to the end.
                     QJsonValue lastApp;
                     for (const QJsonValue& t : tiles)
                         if (t["section"] == "apps")
                             lastApp = t;
                     EXPECT_EQ(lastApp["type"].toString(), "spacer-tile");
                 }});
    // A size other than the default is set first, so that 48 in the Dock's state and no key in the
    // domain show a real change.
    r.push_back({"reset to factory",
                 "defaults write com.apple.dock tilesize -int 30",
                 factoryReset,
                 0,
                 {},
                 true,
                 [](const DockSimHome& h) {
                     EXPECT_TRUE(isFactoryDock(h));
                     EXPECT_EQ(settingsOf(h).value("tilesize").toInt(), 48);
                     EXPECT_EQ(trimmedOut(lcLine), "12");
                     EXPECT_FALSE(h.read("tilesize").has_value());
                 }});
    r.push_back({"remove the backup", {}, "rm -f " + backup, 0, {}, false, [](const DockSimHome& h) {
                     EXPECT_FALSE(QFile::exists(h.file("dock_settings_backup.plist")));
                 }});

    // Presets: save (export, drop the flag), load (the joined line, then wait), update.
    r.push_back({"export a preset",
                 "defaults write com.apple.dock static-only -bool true",
                 "defaults export com.apple.dock " + presetPlist,
                 0,
                 {},
                 false,
                 [presetPlist](const DockSimHome&) {
                     EXPECT_EQ(trimmedOut(fcLine(presetPlist)), "13");
                     // The export is taken with the flag set and must match the domain in full;
                     // dropping the flag is the next row's step.
                     EXPECT_EQ(domainText(presetPlist), domainText("com.apple.dock"));
                 }});
    r.push_back({"clean the preset",
                 {},
                 "/usr/libexec/PlistBuddy -c \"Delete :static-only\" " + presetPlist + " 2>/dev/null; true",
                 0,
                 {},
                 false,
                 [presetPlist](const DockSimHome&) {
                     // defaults takes a plist's path in place of a domain's name and returns 1 for
                     // a key that is not in it.
                     EXPECT_EQ(bash("defaults read " + presetPlist + " static-only").exitCode, 1);
                     EXPECT_EQ(trimmedOut(fcLine(presetPlist)), "13");
                 }});
    r.push_back({"export into a missing folder fails",
                 {},
                 "defaults export com.apple.dock ~/no/such/dir/x.plist",
                 1,
                 {},
                 false,
                 {}});
    // Normal first, then Minimal. The flag is therefore set when the loop ends, and the last row
    // counts on that.
    for (const bool minimal : {false, true}) {
        // The setup takes away the pinned apps, so finding twelve again proves the import. The
        // preset was saved right after a factory reset and holds none of the settings, so "suck"
        // and "right" in the check prove the writes that follow it.
        r.push_back({minimal ? "load a Minimal preset" : "load a Normal preset",
                     "defaults delete com.apple.dock persistent-apps && defaults write com.apple.dock "
                     "tilesize -int 20",
                     presetSetupLine(presetPlist, minimal),
                     {},
                     {},
                     true,
                     [minimal](const DockSimHome& h) {
                         const QJsonObject s = settingsOf(h);
                         EXPECT_EQ(s["static-only"].toBool(), minimal);
                         EXPECT_EQ(s["showhidden"].toBool(), true);
                         EXPECT_EQ(s["autohide-delay"].toDouble(), 0.0);
                         EXPECT_EQ(s["mineffect"].toString(), "suck");
                         EXPECT_EQ(s["orientation"].toString(), "right");
                         EXPECT_EQ(s["show-recents"].toBool(), false);
                         EXPECT_EQ(s["tilesize"].toInt(), 48);
                         EXPECT_EQ(trimmedOut(lcLine), "12");
                     }});
        // The next row's setup freezes and kills the Dock, so one has to be running by then.
        r.push_back({"wait after the load", {}, dockUp, 0, {}, false, [](const DockSimHome& h) {
                         EXPECT_NE(h.waitForDock(), 0);
                     }});
    }
    // The export goes to a copy beside the preset, which replaces it by a rename only when it is
    // complete. If the export fails, the copy is removed, the old preset stays and the line
    // returns a failure. The setup adds a spacer, so the updated file differs from the old one.
    r.push_back({"update the preset from the domain",
                 addSpacer,
                 "defaults export com.apple.dock " + presetPlist +
                     ".copy.tmp 2>/dev/null && { /usr/libexec/PlistBuddy -c \"Delete :static-only\" " + presetPlist +
                     ".copy.tmp 2>/dev/null; mv -f " + presetPlist + ".copy.tmp " + presetPlist + "; } || { rm -f " +
                     presetPlist + ".copy.tmp; false; }",
                 0,
                 {},
                 false,
                 [presetPlist](const DockSimHome&) {
                     // Twelve apps, the new spacer and the Downloads stack.
                     EXPECT_EQ(trimmedOut(fcLine(presetPlist)), "14");
                     EXPECT_FALSE(QFileInfo::exists(presetPlist + ".copy.tmp"));
                     EXPECT_EQ(bash("defaults read " + presetPlist + " static-only").exitCode, 1);
                     // The flag is cut out of the copy alone: the domain keeps the one that the
                     // Minimal load has set.
                     EXPECT_EQ(bash("defaults read com.apple.dock static-only").out, "1\n");
                 }});
    return r;
}

} // namespace

TEST(CommandLines, EachRunsAgainstDocksimWithItsEffect)
{
    DockSimHome home;
    // The folder has to be there first, since an export into a folder that does not exist fails,
    // as one of the rows shows.
    QDir().mkpath(home.file(".baylo_presets"));
    const QString preset = home.file(".baylo_presets/1700000000000.plist");
    for (const Row& row : rows(preset)) {
        SCOPED_TRACE((row.label + "\n  " + row.command).toStdString());
        if (!row.setup.isEmpty()) {
            const BashRun s = bash(row.setup);
            // A failed setup ends the whole test, because the rows after it would start from the
            // wrong state. Failed expectations further down are recorded and the list goes on.
            ASSERT_EQ(s.exitCode, 0) << "setup: " << s.err.toStdString();
        }
        // A kill in the line must find this HOME's Dock running.
        const qint64 before = row.restartsDock ? home.waitForDock() : 0;
        // Without a running Dock the line's kill would hit nothing, and there would be no old
        // process id to tell the new Dock from.
        if (row.restartsDock) {
            ASSERT_NE(before, 0);
        }
        const BashRun run = bash(row.command);
        // Checked for every row, also for those that name no exit code: a shell's exit status
        // cannot be negative, so −1 means that the run itself went wrong.
        EXPECT_NE(run.exitCode, -1) << run.err.toStdString();
        // For a restarting row the helper looks at the run and the old process id first. If it
        // finds that killall missed a Dock already killed, the exit code is not held against the
        // line; a new Dock must come up all the same.
        if (row.exitCode && !(row.restartsDock && DockSimHome::killallMissedKilledDock(run, before))) {
            EXPECT_EQ(run.exitCode, *row.exitCode) << run.err.toStdString();
        }
        if (row.out) {
            EXPECT_EQ(run.out.trimmed(), *row.out);
        }
        // Waited for before the check below, which would otherwise read the state of the old Dock.
        if (row.restartsDock) {
            EXPECT_NE(home.waitForNewDock(before), 0) << "no new Dock came up";
        }
        if (row.check)
            row.check(home);
    }
}

// Several people logged in on one Mac each have a Dock: the lines that find "the Dock" by name must
// find this user's only. Another user's Dock here is a process named Dock owned by nobody.
TEST(CommandLines, AnotherUsersDockIsNeitherFrozenNorResumedNorKilled)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs root";
    DockSimHome home;
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // A temporary folder is open to its owner alone, and the other user has to be able to enter it
    // to run the program inside.
    QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther);
    // pgrep -x goes by the process name, which comes from the file's name, so a copy of sleep
    // called Dock is found like a real one.
    const QString otherDock = other.filePath(QStringLiteral("Dock"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), otherDock));
    QProcess foreign; // killed when it goes out of scope
    foreign.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", otherDock, "300"});
    ASSERT_TRUE(foreign.waitForStarted());
    // setpriv replaces itself with the program it starts, so this id becomes that of the other
    // Dock. Until that has happened the process still has setpriv's name, hence the wait below, up
    // to 500 times 10 ms.
    const qint64 theirs = foreign.processId();
    for (int i = 0; i < 500 && !DockSimHome::isDock(theirs); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(DockSimHome::isDock(theirs)) << "the other user's Dock did not start";
    const qint64 ours = home.waitForDock();
    ASSERT_NE(ours, 0);
    // A signal's effect shows in the process table a moment after the sender returns.
    const auto stopped = [](qint64 pid, bool wanted) {
        // Waits up to five seconds for the process to be stopped, or not stopped, as `wanted`
        // says. The state is read once more at the end, so a wait that ran out returns false.
        for (int i = 0; i < 500 && (DockSimHome::processState(pid) == 'T') != wanted; ++i)
            QThread::msleep(10);
        return (DockSimHome::processState(pid) == 'T') == wanted;
    };

    const QString freeze = QStringLiteral("kill -STOP $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null");
    // Asks ps for the state of each of this user's Docks, one at a time, so ps is not called at
    // all when there is none. Only if one is stopped is the signal sent and "resumed" printed, and
    // the closing true makes the text the only answer.
    const QString resume = QStringLiteral("pgrep -x -u \"$(id -u)\" Dock | while read -r p; do ps -o stat= -p "
                                          "\"$p\"; done | grep -q T && killall -CONT Dock && echo resumed; true");
    const QString kill = QStringLiteral("kill -9 $(pgrep -x -u \"$(id -u)\" Dock) 2>/dev/null; true");

    // Their Dock stopped, ours running: nothing of ours needs resuming.
    ASSERT_EQ(::kill(pid_t(theirs), SIGSTOP), 0);
    // The signal has to have taken effect before the resume line runs, or that line would find
    // nothing stopped for the wrong reason.
    ASSERT_TRUE(stopped(theirs, true));
    EXPECT_EQ(bash(resume).out.trimmed(), QString()) << "another user's stopped Dock was taken for ours";
    EXPECT_EQ(DockSimHome::processState(theirs), 'T');
    ASSERT_EQ(::kill(pid_t(theirs), SIGCONT), 0);
    // Their Dock must be running again before the freeze, since the check there takes a stopped
    // state to mean that the freeze hit it.
    ASSERT_TRUE(stopped(theirs, false));

    // The freeze stops ours alone, and the resume finds it.
    EXPECT_TRUE(bash(freeze).ok());
    EXPECT_TRUE(stopped(ours, true));
    EXPECT_NE(DockSimHome::processState(theirs), 'T') << "another user's Dock was frozen";
    EXPECT_EQ(bash(resume).out.trimmed(), QStringLiteral("resumed"));
    EXPECT_TRUE(stopped(ours, false));

    // The kill ends ours alone.
    EXPECT_TRUE(bash(kill).ok());
    // A Dock with another process id than ours shows that the kill reached ours.
    EXPECT_NE(home.waitForNewDock(ours), 0);
    EXPECT_TRUE(DockSimHome::isDock(theirs)) << "another user's Dock was killed";
    foreign.kill();
    // Waits until the process has really ended, before its program's folder is removed at the end
    // of the test.
    foreign.waitForFinished();
}

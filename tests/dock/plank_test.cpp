// PlankBackend against a real Plank on an X display of its own, in a temporary HOME with its own session bus.
#include "app/dock/plankbackend.h"
#include "app/runner/runner.h"
#include "app/storage/text.h"
#include "tests/dock/linuxsession.h"
#include "tests/support/async.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;
using baylo::test::eventually;
using baylo::test::LinuxSession;
using baylo::test::shell;

namespace {

// The schema is relocatable, so gsettings needs its id and, after the colon, the path of one dock.
// Without the trailing key, that path is also the dconf path that some tests read directly, past
// the schema.
const QString kSchema = QStringLiteral("net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/");
const QString kSystemSchema = QStringLiteral("/usr/share/glib-2.0/schemas/net.launchpad.plank.gschema.xml");
// Not in file-name order, so that an order that comes back is the saved one and not the folder's.
const QStringList kApps = {QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("gamma"),
                           QStringLiteral("beta")};
// The upper bound for each wait on Plank's window and on the end of its process.
constexpr auto kDockDeadline = 30s;

// The value as gsettings prints it, in GVariant text: strings come with their single quotes
// ('auto'), numbers and booleans bare (48, true). Expected texts in the tests have to be written
// the same way.
QString gsGet(const QString& key)
{
    return shell(QStringLiteral("gsettings get ") + shellWord(kSchema) + QLatin1Char(' ') + key).out;
}

// Returns nothing because ASSERT_EQ can only stand in a void function. A failed assertion leaves
// this function alone: the calling test goes on, with the failure recorded. The value is quoted as
// one shell word, the key is not, so it has to be a plain key name.
void gsSet(const QString& key, const QString& value)
{
    ASSERT_EQ(shell(QStringLiteral("gsettings set ") + shellWord(kSchema) + QLatin1Char(' ') + key + QLatin1Char(' ') +
                    shellWord(value))
                  .code,
              0);
}

// The apps Plank shows, in its order, by name ("alpha"), from its own D-Bus list.
QStringList shownApps()
{
    const test::ShellRun run =
        shell(QStringLiteral("gdbus call --session --dest net.launchpad.plank --object-path /net/launchpad/plank/dock1 "
                             "--method net.launchpad.plank.Items.GetPersistentApplications"));
    QStringList apps;
    static const QRegularExpression app(QStringLiteral("([^/'\"]+)\\.desktop['\"]"));
    for (auto it = app.globalMatch(run.out); it.hasNext();)
        apps << it.next().captured(1);
    return apps;
}

QStringList dockitems(const QString& folder)
{
    // The name filter leaves out the dock-items file that lies among the launchers in the backup.
    // A folder that does not exist gives an empty list too, so an empty result does not prove that
    // the folder is there. The list is sorted by name and says nothing about the dock's order.
    return QDir(folder).entryList({QStringLiteral("*.dockitem")}, QDir::Files, QDir::Name);
}

QString itemOrder(const QStringList& apps)
{
    // Builds the array in the very form gsettings prints, ['delta.dockitem', 'alpha.dockitem', …],
    // with a comma and a space between entries. The text is used both to set dock-items and to
    // compare with what is read back, so the spacing matters.
    QStringList quoted;
    for (const QString& app : apps)
        quoted << QLatin1Char('\'') + app + QStringLiteral(".dockitem'");
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Each test gets a session, four launchers and a running Plank of its own from SetUp(), so tests
// may change settings and move files freely. What they do through m_plankDock is then checked from
// three sides: the settings by gsettings, the launcher files on disk, and what Plank really shows,
// by its window's width and its D-Bus list.
class PlankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList missing = test::missingTools(
            {QStringLiteral("plank"), QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("dbus-daemon"),
             QStringLiteral("gsettings"), QStringLiteral("dconf"), QStringLiteral("tar")});
        // A skip in SetUp() also keeps the test body from running, so no test meets the m_session
        // that is still null here.
        if (!missing.isEmpty() || !QFile::exists(kSystemSchema))
            GTEST_SKIP() << "Skipped: Plank and its tools are not installed (scripts/setup): "
                         << missing.join(QLatin1Char(' ')).toStdString();
        // Made before anything else below: the folders are asked from the session, and the
        // settings and Plank itself belong in it.
        m_session = std::make_unique<LinuxSession>(LinuxSession::Display::xvfb);
        const QString apps = m_session->dataHome() + QStringLiteral("/applications");
        QDir().mkpath(apps);
        QDir().mkpath(launchers());
        for (const QString& app : kApps) {
            const QString desktop = apps + QLatin1Char('/') + app + QStringLiteral(".desktop");
            writeFile(desktop, "[Desktop Entry]\nType=Application\nName=" + app.toUtf8() +
                                   "\nExec=true\nIcon=utilities-terminal\n");
            // The launcher names its target as a file URL and not as a path, so toEncoded()
            // escapes whatever a URL cannot hold. The desktop file is written first, so the target
            // exists by the time Plank reads this.
            writeFile(launchers() + QLatin1Char('/') + app + QStringLiteral(".dockitem"),
                      "[PlankDockItemPreferences]\nLauncher=" + QUrl::fromLocalFile(desktop).toEncoded() + "\n");
        }
        // Saved before Plank starts, so that the dock comes up in this order; the check on
        // shownApps() at the end of SetUp() relies on it.
        gsSet(QStringLiteral("dock-items"), itemOrder(kApps));
        startPlank();
        // Four launchers at 48 px are wider than three icons.
        ASSERT_TRUE(eventually([&] { return dockWidth() > 3 * 48; }, kDockDeadline)) << "Plank showed no dock";
        // The width with four launchers at the default 48 px, measured once per test. Bigger icons
        // must give more than this, smaller icons or Minimal less, and a full way back exactly
        // this.
        m_fullWidth = dockWidth();
        // Plank must show the saved order before a test touches anything, otherwise a later check
        // that the order came back would prove nothing.
        ASSERT_EQ(shownApps(), kApps);
    }

    void startPlank() { m_plank = &m_session->start(QStringLiteral("plank"), {}); }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        // Opening for writing empties a file that exists, and the file is closed when f goes out
        // of scope, so the content is on disk before the next command runs. As in gsSet(), a
        // failed open ends this function and not the test.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    [[nodiscard]] QString launchers() const
    {
        return m_session->configHome() + QStringLiteral("/plank/dock1/launchers");
    }
    // Where the launchers lie while the mode is Minimal. Next to the .dockitem files a file named
    // dock-items keeps their saved order, in the text form of itemOrder().
    [[nodiscard]] QString backup() const
    {
        return m_session->dataHome() + QStringLiteral("/baylo/plank-dock1-launchers");
    }

    // The width of Plank's visible window; 0 while it has none.
    static int dockWidth()
    {
        // Prints the width of each visible window of the class plank, sorts the numbers and keeps
        // the largest. With no such window the output is empty, and toInt() turns that into 0.
        const test::ShellRun run = shell(QStringLiteral(
            "for w in $(xdotool search --onlyvisible --class plank 2>/dev/null); do "
            "xdotool getwindowgeometry --shell \"$w\" | sed -n 's/^WIDTH=//p'; done | sort -n | tail -n 1"));
        return run.out.toInt();
    }

    // Plank's window reaching a width `reached` holds for, within the deadline.
    static bool dockWidthBecomes(const std::function<bool(int)>& reached)
    {
        // The width is measured anew at each try. `reached` is also called with 0 while no window
        // is visible, so a test for a narrower dock has to ask for w > 0 as well, or a vanished
        // dock would pass.
        return eventually([&] { return reached(dockWidth()); }, kDockDeadline);
    }

    std::unique_ptr<LinuxSession> m_session;
    // Points at the process that the session's start() returned; it is used to stop Plank in the
    // middle of a test.
    QProcess* m_plank = nullptr;
    int m_fullWidth = 0;
    // Constructed with the fixture, before SetUp() has made the session, so the backend has to
    // find its environment when it is called and not in its constructor. Declared after m_session,
    // it is also destroyed before it.
    PlankBackend m_plankDock;
};

TEST_F(PlankTest, ReadsPlanksSettingsAsBayloHasThem)
{
    gsSet(QStringLiteral("zoom-percent"), QStringLiteral("150"));
    gsSet(QStringLiteral("unhide-delay"), QStringLiteral("250"));
    const DockReading r = await(m_plankDock.read());
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.mode, Mode::normal);
    EXPECT_EQ(r.appCount, 4);
    EXPECT_DOUBLE_EQ(r.values.at(DockSetting::size).toDouble(), 48.0);
    EXPECT_DOUBLE_EQ(r.values.at(DockSetting::magSize).toDouble(), 72.0); // 150 % of 48 px
    EXPECT_DOUBLE_EQ(r.values.at(DockSetting::ahDelay).toDouble(), 0.25);
    // Zoom is off by default, yet the magnified size above is still read: the two come from
    // separate keys, zoom-enabled and zoom-percent.
    EXPECT_EQ(r.values.at(DockSetting::magnification).toBool(), false);
    EXPECT_EQ(r.values.at(DockSetting::pos).toString(), QStringLiteral("bottom"));
    // Plank's default hides by windows ('intelligent'): not the Mac's autohide.
    EXPECT_EQ(r.values.at(DockSetting::autohideOn).toBool(), false);
    EXPECT_TRUE(m_plankDock.has(DockSetting::size));
    for (DockSetting unmapped : {DockSetting::effect, DockSetting::ahSpeed, DockSetting::showRecents,
                                 DockSetting::showIndicators, DockSetting::mode})
        EXPECT_FALSE(m_plankDock.has(unmapped));
    EXPECT_FALSE(m_plankDock.hasSpacers());
    EXPECT_FALSE(m_plankDock.hasItems());

    gsSet(QStringLiteral("position"), QStringLiteral("top"));
    gsSet(QStringLiteral("hide-mode"), QStringLiteral("auto"));
    const DockReading top = await(m_plankDock.read());
    // Plank can sit at the top, which the position setting has no value for. The reading leaves
    // the entry out instead of passing off another edge as the real one, so callers must not count
    // on it being there.
    EXPECT_FALSE(top.values.contains(DockSetting::pos));
    EXPECT_EQ(top.values.at(DockSetting::autohideOn).toBool(), true);
}

// Each write as gsettings then holds it, and as the next read gives it back.
TEST_F(PlankTest, WritesEachSettingToItsKey)
{
    // `stored` is the text gsettings prints, quotes included, while `readBack` is the typed value
    // the next read returns. They differ where units do: 0.4 seconds are stored as 400.
    struct Case {
        DockSetting setting;
        QVariant value;
        const char* key;
        const char* stored;
        QVariant readBack;
    };
    // The rows build on each other, so their order matters. The third leaves the icons at 64 px,
    // and the magnified sizes are shares of that: 96 / 64 is 150 %, 500 is held at 200 % and reads
    // back as 128, and 20 is held at 100 % and reads back as 64.
    const Case cases[] = {
        {DockSetting::size, 200.0, "icon-size", "128", 128.0}, // clamped into Plank's range
        {DockSetting::size, 10.0, "icon-size", "24", 24.0},
        {DockSetting::size, 64.0, "icon-size", "64", 64.0},
        {DockSetting::magSize, 96.0, "zoom-percent", "150", 96.0}, // a share of the 64 px above
        {DockSetting::magSize, 500.0, "zoom-percent", "200", 128.0},
        {DockSetting::magSize, 20.0, "zoom-percent", "100", 64.0},
        {DockSetting::magnification, true, "zoom-enabled", "true", true},
        {DockSetting::autohideOn, true, "hide-mode", "'auto'", true},
        {DockSetting::autohideOn, false, "hide-mode", "'none'", false},
        {DockSetting::ahDelay, 0.4, "unhide-delay", "400", 0.4},
        {DockSetting::pos, QStringLiteral("left"), "position", "'left'", QStringLiteral("left")},
        {DockSetting::pos, QStringLiteral("right"), "position", "'right'", QStringLiteral("right")},
    };
    DockSettings picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const DockKey& k = dockKey(c.setting);
        // The picture already holds the wanted value when write() gets it. After the read below it
        // takes over what Plank really stored, so a size asked for as 200 goes on as 128 into the
        // next step.
        setSettingValue(picture, k, c.value);
        const DockStep step = await(m_plankDock.write(k, c.value, picture));
        ASSERT_TRUE(step.ok) << step.problem.toStdString();
        EXPECT_EQ(gsGet(QString::fromLatin1(c.key)), QString::fromLatin1(c.stored));
        const DockReading r = await(m_plankDock.read());
        EXPECT_EQ(r.values.at(c.setting), c.readBack);
        setSettingValue(picture, k, r.values.at(c.setting));
    }
    const DockStep reset = await(m_plankDock.reset(dockKey(DockSetting::size)));
    ASSERT_TRUE(reset.ok) << reset.problem.toStdString();
    EXPECT_EQ(gsGet(QStringLiteral("icon-size")), QStringLiteral("48"));
    // An empty answer from dconf shows that the reset removed the key. Had it written 48 as a
    // value, gsettings would print the same 48 and the check above could not tell the difference.
    EXPECT_EQ(shell(QStringLiteral("dconf read /net/launchpad/plank/docks/dock1/icon-size")).out, QString());
}

TEST_F(PlankTest, DockFollowsTheIconSize)
{
    DockSettings picture;
    // Writing the icon size also touches zoom-percent, which is a share of that size, so the write
    // needs a magnified size to work from.
    picture.magSize = 72;
    const DockStep step = await(m_plankDock.write(dockKey(DockSetting::size), 64.0, picture));
    ASSERT_TRUE(step.ok) << step.problem.toStdString();
    EXPECT_TRUE(dockWidthBecomes([&](int w) { return w > m_fullWidth; })) << "the dock did not grow";
    const DockStep reset = await(m_plankDock.reset(dockKey(DockSetting::size)));
    ASSERT_TRUE(reset.ok);
    EXPECT_TRUE(dockWidthBecomes([&](int w) { return w == m_fullWidth; })) << "the dock did not shrink back";
}

TEST_F(PlankTest, MinimalHidesTheLaunchersAndNormalBringsThemBackInOrder)
{
    await(m_plankDock.switchToMinimal({}));
    EXPECT_TRUE(dockitems(launchers()).isEmpty());
    EXPECT_EQ(dockitems(backup()).size(), kApps.size());
    // Above 0 as well as narrower: the dock must stay on screen without its launchers and not
    // disappear.
    EXPECT_TRUE(dockWidthBecomes([&](int w) { return w > 0 && w < m_fullWidth; })) << "the dock did not narrow";
    EXPECT_EQ(await(m_plankDock.read()).mode, Mode::minimal);

    // Again, with the launcher folder empty: the backup and its order stay as they are.
    await(m_plankDock.switchToMinimal({}));
    EXPECT_EQ(dockitems(backup()).size(), kApps.size());
    QFile order(backup() + QStringLiteral("/dock-items"));
    ASSERT_TRUE(order.open(QIODevice::ReadOnly));
    // The order has to survive the second switch, which ran with no launchers in the folder. If it
    // had saved the order again then, the real one would be lost here and switchToNormal() could
    // not bring it back.
    EXPECT_EQ(QString::fromUtf8(order.readAll()).trimmed(), itemOrder(kApps));

    const ModeSwitchEnd back = await(m_plankDock.switchToNormal());
    EXPECT_TRUE(back.restored);
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
    EXPECT_TRUE(dockitems(backup()).isEmpty());
    EXPECT_EQ(gsGet(QStringLiteral("dock-items")), itemOrder(kApps));
    EXPECT_TRUE(dockWidthBecomes([&](int w) { return w == m_fullWidth; })) << "the launchers did not come back";
    // The setting holding the right order is not enough; Plank has to have taken it over.
    EXPECT_EQ(shownApps(), kApps);
    const DockReading normal = await(m_plankDock.read());
    EXPECT_EQ(normal.mode, Mode::normal);
    EXPECT_EQ(normal.appCount, 4);

    // Already Normal with an empty backup: the call succeeds, reports that nothing was restored
    // and leaves the four launchers where they are.
    const ModeSwitchEnd again = await(m_plankDock.switchToNormal());
    EXPECT_FALSE(again.restored);
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
}

TEST_F(PlankTest, ALauncherPinnedAgainInMinimalIsNeverLost)
{
    await(m_plankDock.switchToMinimal({}));
    // The same app pinned again while Minimal, its launcher file not the same as the one in the backup. (Plank
    // drops a launcher whose target does not exist: it must be a real one.)
    QFile first(backup() + QStringLiteral("/alpha.dockitem"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The added line makes the content differ from the copy in the backup while the launcher still
    // points at a real app.
    writeFile(launchers() + QStringLiteral("/alpha.dockitem"), first.readAll() + "\n# pinned again\n");
    // Two different files claim the name alpha.dockitem, and moving one over the other would
    // destroy it. The switch throws, and both stay: one in the launcher folder, four in the
    // backup.
    EXPECT_THROW(await(m_plankDock.switchToMinimal({})), std::runtime_error);
    EXPECT_EQ(dockitems(launchers()), QStringList{QStringLiteral("alpha.dockitem")});
    EXPECT_EQ(dockitems(backup()).size(), kApps.size());
    // Going back throws for the same clash, but the three launchers without a rival still return.
    // With the one pinned again that makes four in the folder, and only the old alpha stays behind
    // in the backup.
    EXPECT_THROW(await(m_plankDock.switchToNormal()), std::runtime_error);
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
    EXPECT_EQ(dockitems(backup()), QStringList{QStringLiteral("alpha.dockitem")});
}

TEST_F(PlankTest, SnapshotBringsBackSettingsLaunchersAndMode)
{
    // The name holds spaces, single quotes and a command substitution, so a command line that does
    // not quote its path properly fails here or writes to another file.
    const QString snapshot = m_session->home() + QStringLiteral("/snap 'one' $(x).tar");
    gsSet(QStringLiteral("icon-size"), QStringLiteral("40"));
    ASSERT_TRUE(dockWidthBecomes([&](int w) { return w > 0 && w < m_fullWidth; }));
    const int width40 = dockWidth();
    const CommandResult exported =
        await(runCommand(QStringLiteral("exp"), m_plankDock.exportSnapshotCommand(snapshot)));
    ASSERT_TRUE(exported.ok);
    EXPECT_TRUE(await(runCommand(QStringLiteral("chk"), m_plankDock.checkSnapshotCommand(snapshot))).ok);

    gsSet(QStringLiteral("icon-size"), QStringLiteral("64"));
    gsSet(QStringLiteral("hide-mode"), QStringLiteral("auto"));
    // Removed before the switch, so gamma lies neither in the launcher folder nor in the backup.
    // Four launchers after the restore can therefore only come from the snapshot.
    QFile::remove(launchers() + QStringLiteral("/gamma.dockitem"));
    await(m_plankDock.switchToMinimal({}));
    // As undo runs it.
    const StoppedDockChange restored = await(m_plankDock.runChange(
        QStringLiteral("rs"), m_plankDock.restoreSnapshotCommand(snapshot), DockRestart::snapshotRestore));
    ASSERT_TRUE(restored.result.ok);
    EXPECT_TRUE(restored.dockBack);
    EXPECT_EQ(gsGet(QStringLiteral("icon-size")), QStringLiteral("40"));
    // hide-mode had no value of its own when the snapshot was taken. The restore must bring the
    // default back, not just overwrite the keys that the snapshot holds.
    EXPECT_EQ(gsGet(QStringLiteral("hide-mode")), QStringLiteral("'intelligent'"));
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
    EXPECT_TRUE(dockitems(backup()).isEmpty());
    EXPECT_EQ(gsGet(QStringLiteral("dock-items")), itemOrder(kApps));
    EXPECT_EQ(shownApps(), kApps);
    EXPECT_TRUE(dockWidthBecomes([&](int w) { return w == width40; }))
        << "width " << dockWidth() << ", at 40 px before: " << width40;

    // A snapshot taken in Minimal brings Minimal back, the hidden launchers in the backup.
    await(m_plankDock.switchToMinimal({}));
    // Written over the first snapshot at the same path, so the restore below also shows that the
    // old content is gone.
    ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_plankDock.exportSnapshotCommand(snapshot))).ok);
    ASSERT_TRUE(await(m_plankDock.switchToNormal()).restored);
    ASSERT_TRUE(await(runCommand(QStringLiteral("rs"), m_plankDock.restoreSnapshotCommand(snapshot))).ok);
    EXPECT_EQ(await(m_plankDock.read()).mode, Mode::minimal);
    EXPECT_EQ(dockitems(backup()).size(), kApps.size());
    EXPECT_TRUE(dockitems(launchers()).isEmpty());
}

TEST_F(PlankTest, AFileThatIsNoSnapshotChangesNothing)
{
    const QString bogus = m_session->home() + QStringLiteral("/not a snapshot.tar");
    writeFile(bogus, "not a tar");
    EXPECT_FALSE(await(runCommand(QStringLiteral("chk"), m_plankDock.checkSnapshotCommand(bogus))).ok);
    const CommandResult restored = await(runCommand(QStringLiteral("rs"), m_plankDock.restoreSnapshotCommand(bogus)));
    EXPECT_FALSE(restored.ok);
    TweakValues values;
    const CommandResult loaded = await(runCommand(QStringLiteral("ld"), m_plankDock.loadCommand(bogus, values)));
    // The load stops at the import: no value is written and no launcher moves, as the two checks
    // below confirm.
    EXPECT_EQ(loaded.exitCode, int(LoadExit::notImported));
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
    EXPECT_EQ(gsGet(QStringLiteral("dock-items")), itemOrder(kApps));
}

TEST_F(PlankTest, PresetLoadRestoresThenWritesThenSwitches)
{
    const QString snapshot = m_session->home() + QStringLiteral("/preset.tar");
    // Three sizes tell the steps apart: 40 in the snapshot, 90 at the time of the load and 56
    // among the values. Ending at 56 means that the values were written after the restore; the
    // other way round it would be 40.
    gsSet(QStringLiteral("icon-size"), QStringLiteral("40"));
    ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_plankDock.exportSnapshotCommand(snapshot))).ok);
    gsSet(QStringLiteral("icon-size"), QStringLiteral("90"));
    gsSet(QStringLiteral("position"), QStringLiteral("right"));

    TweakValues values = readTweaks(
        Tweaks::parse(R"({"mode": "minimal", "size": 56, "autohideOn": true, "pos": "left"})"), WrongKind::Fail);
    const CommandResult loaded = await(runCommand(QStringLiteral("ld"), m_plankDock.loadCommand(snapshot, values)));
    EXPECT_EQ(loaded.exitCode, int(LoadExit::done));
    EXPECT_EQ(gsGet(QStringLiteral("icon-size")), QStringLiteral("56"));
    EXPECT_EQ(gsGet(QStringLiteral("hide-mode")), QStringLiteral("'auto'"));
    EXPECT_EQ(gsGet(QStringLiteral("position")), QStringLiteral("'left'"));
    EXPECT_EQ(dockitems(backup()).size(), kApps.size());
    EXPECT_TRUE(dockitems(launchers()).isEmpty());

    values.mode = QStringLiteral("normal");
    // With no snapshot path there is nothing to import: the load only writes the values and
    // switches the mode, here back from the Minimal the first load left.
    const CommandResult normal = await(runCommand(QStringLiteral("ld"), m_plankDock.loadCommand({}, values)));
    EXPECT_EQ(normal.exitCode, int(LoadExit::done));
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
}

TEST_F(PlankTest, FactoryResetPutsPlanksDefaultsBackAndDropsTheBackup)
{
    gsSet(QStringLiteral("icon-size"), QStringLiteral("64"));
    gsSet(QStringLiteral("zoom-enabled"), QStringLiteral("true"));
    await(m_plankDock.switchToMinimal({}));
    // Runs while Minimal is on. The backup goes with the settings, otherwise the next read could
    // still find Minimal.
    await(m_plankDock.resetToFactory());
    EXPECT_EQ(gsGet(QStringLiteral("icon-size")), QStringLiteral("48"));
    EXPECT_EQ(gsGet(QStringLiteral("zoom-enabled")), QStringLiteral("false"));
    EXPECT_TRUE(dockitems(backup()).isEmpty());
    EXPECT_EQ(await(m_plankDock.read()).mode, Mode::normal);
    EXPECT_FALSE(m_plankDock.factoryResetQuestion().isEmpty());
}

TEST_F(PlankTest, APlankThatIsNotRunningIsRefusedAndNothingChanges)
{
    LinuxSession::stop(*m_plank);
    ASSERT_TRUE(eventually([] { return shell(QStringLiteral("pgrep -x plank")).code != 0; }, kDockDeadline));
    const QString expected = QStringLiteral("Plank is not running — start it, then try again");

    EXPECT_EQ(await(m_plankDock.read()).problem, expected);
    const DockStep step = await(m_plankDock.write(dockKey(DockSetting::size), 64.0, DockSettings{}));
    EXPECT_FALSE(step.ok);
    EXPECT_EQ(step.problem, expected);
    // The message matters here as well as the throw, so the exception is caught by hand;
    // EXPECT_THROW would check its type alone.
    try {
        await(m_plankDock.switchToMinimal({}));
        ADD_FAILURE() << "Minimal was not refused";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), expected);
    }
    EXPECT_THROW(await(m_plankDock.resetToFactory()), std::runtime_error);
    const QString snapshot = m_session->home() + QStringLiteral("/s.tar");
    // The snapshot commands are shell lines that run later, on their own, so they have to refuse
    // by themselves when Plank is not running: a set exit code and no file left behind.
    EXPECT_EQ(await(runCommand(QStringLiteral("exp"), m_plankDock.exportSnapshotCommand(snapshot))).exitCode, 69);
    EXPECT_FALSE(QFile::exists(snapshot));
    EXPECT_EQ(await(runCommand(QStringLiteral("ld"), m_plankDock.loadCommand({}, TweakValues{}))).exitCode,
              int(LoadExit::notImported));

    EXPECT_EQ(gsGet(QStringLiteral("icon-size")), QStringLiteral("48"));
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
    EXPECT_FALSE(QDir(backup()).exists());
}

TEST_F(PlankTest, AMissingSchemaIsAReadProblem)
{
    const QString empty = m_session->home() + QStringLiteral("/no-schemas");
    QDir().mkpath(empty + QStringLiteral("/glib-2.0/schemas"));
    // GLib looks for schemas under glib-2.0/schemas in each of these folders, so an empty one
    // hides Plank's. This has to come after SetUp(), whose own gsettings calls still need the
    // schema.
    m_session->setEnv("XDG_DATA_DIRS", QFile::encodeName(empty));
    const DockReading r = await(m_plankDock.read());
    EXPECT_EQ(r.problem,
              QStringLiteral("Plank's settings schema is not installed (net.launchpad.plank.dock.settings)"));
    EXPECT_TRUE(r.values.empty());
    const DockStep step = await(m_plankDock.write(dockKey(DockSetting::size), 64.0, DockSettings{}));
    EXPECT_FALSE(step.ok);
}

// A Plank whose schema has no zoom-percent: the magnified size is not offered, and the size's write leaves
// the zoom out instead of failing on it.
TEST_F(PlankTest, AKeyThisPlankLacksIsNotOfferedNorWritten)
{
    QFile xml(kSystemSchema);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QString trimmed = QString::fromUtf8(xml.readAll());
    const qsizetype before = trimmed.size();
    // The element spans several lines, so the dot has to match line breaks, and the lazy .*? stops
    // at the first closing tag. A greedy one would cut away every key up to the last.
    trimmed.remove(QRegularExpression(QStringLiteral("<key name=\"zoom-percent\"[^>]*>.*?</key>"),
                                      QRegularExpression::DotMatchesEverythingOption));
    // If the pattern matched nothing, the test would go on with the full schema and check the
    // wrong thing.
    ASSERT_LT(trimmed.size(), before);
    const QString share = m_session->home() + QStringLiteral("/trimmed");
    const QString schemas = share + QStringLiteral("/glib-2.0/schemas");
    QDir().mkpath(schemas);
    writeFile(schemas + QStringLiteral("/net.launchpad.plank.gschema.xml"), trimmed.toUtf8());
    // gsettings reads the compiled form and not the XML, so the trimmed copy has to be compiled
    // before it counts.
    ASSERT_EQ(shell(QStringLiteral("glib-compile-schemas ") + shellQuote(schemas)).code, 0);
    // Set while the full schema is still in use; after the switch below gsettings would not know
    // the key. The 120 stays in dconf as a marker for the last check.
    gsSet(QStringLiteral("zoom-percent"), QStringLiteral("120"));
    m_session->setEnv("XDG_DATA_DIRS", QFile::encodeName(share));

    const DockReading r = await(m_plankDock.read());
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_FALSE(m_plankDock.has(DockSetting::magSize));
    EXPECT_FALSE(r.values.contains(DockSetting::magSize));
    EXPECT_TRUE(m_plankDock.has(DockSetting::size));
    const DockStep refused = await(m_plankDock.write(dockKey(DockSetting::magSize), 96.0, DockSettings{}));
    EXPECT_FALSE(refused.ok);
    DockSettings picture;
    // 200 px over 64 px icons is more than 300 % and would be held at 200 %. If the size's write
    // touched the zoom after all, the 120 in dconf would turn into that.
    picture.magSize = 200;
    const DockStep size = await(m_plankDock.write(dockKey(DockSetting::size), 64.0, picture));
    EXPECT_TRUE(size.ok) << size.problem.toStdString();
    EXPECT_EQ(shell(QStringLiteral("gsettings get ") + shellWord(kSchema) + QStringLiteral(" icon-size")).out,
              QStringLiteral("64"));
    EXPECT_EQ(shell(QStringLiteral("dconf read /net/launchpad/plank/docks/dock1/zoom-percent")).out,
              QStringLiteral("120"));
}

// dconf's service cannot replace its database (an immutable file): gsettings still answers 0 to its write.
TEST_F(PlankTest, AWriteDconfRefusesIsReportedAndChangesNothing)
{
    // Taken at the default size and before the database is locked. The size is then moved to 40,
    // so a restore that got through would show in the last checks.
    const QString snapshot = m_session->home() + QStringLiteral("/s.tar");
    ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_plankDock.exportSnapshotCommand(snapshot))).ok);
    gsSet(QStringLiteral("icon-size"), QStringLiteral("40"));
    const QString db = shellQuote(m_session->configHome() + QStringLiteral("/dconf/user"));
    if (shell(QStringLiteral("chattr +i ") + db).code != 0)
        GTEST_SKIP() << "Skipped: making dconf's database immutable (chattr +i) needs root and ext4";
    // The destructor lifts the lock on each way out of the test, a failed assertion included. An
    // immutable file cannot be deleted, so the temporary HOME could not be removed otherwise. The
    // object needs a name: a temporary would be destroyed at once.
    struct Mutable {
        QString db;
        ~Mutable() { shell(QStringLiteral("chattr -i ") + db); }
    } putBack{db};

    const DockStep step = await(m_plankDock.write(dockKey(DockSetting::size), 64.0, DockSettings{}));
    EXPECT_FALSE(step.ok);
    EXPECT_EQ(step.problem, QStringLiteral("dconf refused the change to “icon-size”"));
    const DockStep reset = await(m_plankDock.reset(dockKey(DockSetting::size)));
    EXPECT_EQ(reset.problem, QStringLiteral("dconf refused the change to “icon-size”"));
    EXPECT_FALSE(await(runCommand(QStringLiteral("rs"), m_plankDock.restoreSnapshotCommand(snapshot))).ok);
    EXPECT_THROW(await(m_plankDock.resetToFactory()), std::runtime_error);
    const TweakValues values = readTweaks(Tweaks::parse(R"({"size": 56})"), WrongKind::Fail);
    EXPECT_EQ(await(runCommand(QStringLiteral("ld"), m_plankDock.loadCommand(snapshot, values))).exitCode,
              int(LoadExit::notImported));
    // Without a snapshot the import is left out, so the same refusal is met one step later, at the
    // values, and has its own exit code.
    EXPECT_EQ(await(runCommand(QStringLiteral("ld"), m_plankDock.loadCommand({}, values))).exitCode,
              int(LoadExit::settingsFailed));

    // After five refused changes the size is still 40 and the launchers are in place, so none of
    // them went on to the files after dconf had said no.
    EXPECT_EQ(gsGet(QStringLiteral("icon-size")), QStringLiteral("40"));
    EXPECT_EQ(dockitems(launchers()).size(), kApps.size());
    EXPECT_FALSE(QDir(backup()).exists());
}

} // namespace

// DashToDockBackend against the extension's real schema, compiled into a private folder, in a temporary HOME with its
// own session bus. GNOME Shell itself is not run: its part is played by a harmless process of its name.
#include "app/dock/dashtodockbackend.h"
#include "app/dock/plankbackend.h"
#include "app/runner/runner.h"
#include "app/storage/text.h"
#include "tests/dock/linuxsession.h"
#include "tests/support/async.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;
using baylo::test::eventually;
using baylo::test::LinuxSession;
using baylo::test::shell;

namespace {

const QString kSchemaXml = QStringLiteral(BAYLO_TEST_SCHEMAS "/org.gnome.shell.extensions.dash-to-dock.gschema.xml");
const QString kDash = QStringLiteral("org.gnome.shell.extensions.dash-to-dock");
// As gsettings prints it: a name holding a quote is written between double quotes.
const QString kFavorites = QStringLiteral("['org.gnome.Nautilus.desktop', 'firefox-esr.desktop', \"it's.desktop\"]");

// Returns the value in GSettings' own text form, so a string or enum keeps its single quotes
// ('LEFT') while numbers and booleans come bare (40, false). The expected values in the tests are
// written the same way.
QString get(const QString& schema, const QString& key)
{
    return shell(QStringLiteral("gsettings get ") + schema + QLatin1Char(' ') + key).out;
}

// The value goes through shellWord because the favorites hold quotes, spaces and brackets; schema
// and key are inserted bare and must be plain words. A failed ASSERT returns from this helper
// only, so the calling test runs on with the failure recorded.
void set(const QString& schema, const QString& key, const QString& value)
{
    ASSERT_EQ(
        shell(QStringLiteral("gsettings set ") + schema + QLatin1Char(' ') + key + QLatin1Char(' ') + shellWord(value))
            .code,
        0);
}

QString favorites() { return get(QStringLiteral("org.gnome.shell"), QStringLiteral("favorite-apps")); }

// Gives each test its own session with the schema compiled, a process named gnome-shell and three
// favorites. The backend is a plain member, built before SetUp makes the session, so it has to
// look at the environment when it is called, not when it is constructed.
class DashToDockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList missing =
            test::missingTools({QStringLiteral("dbus-daemon"), QStringLiteral("gsettings"), QStringLiteral("dconf"),
                                QStringLiteral("glib-compile-schemas"), QStringLiteral("tar")});
        // GTEST_SKIP returns from SetUp and the test body is then not run, so the null m_session
        // and m_shell are not used.
        if (!missing.isEmpty() || !QFile::exists(kSchemaXml))
            GTEST_SKIP() << "Skipped: Dash to Dock's schema or GSettings' tools are not installed (scripts/setup) "
                         << missing.join(QLatin1Char(' ')).toStdString();
        m_session = std::make_unique<LinuxSession>(LinuxSession::Display::none);
        const QString schemas = m_session->home() + QStringLiteral("/schemas");
        QDir().mkpath(schemas);
        ASSERT_TRUE(QFile::copy(kSchemaXml, schemas + QStringLiteral("/dash-to-dock.gschema.xml")));
        // The compiler writes gschemas.compiled beside the XML, so working on a copy leaves the
        // source folder as it was. GLib reads only the compiled file; without this step the
        // variable set below would lead to nothing.
        ASSERT_EQ(shell(QStringLiteral("glib-compile-schemas ") + shellQuote(schemas)).code, 0);
        m_session->setEnv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));

        // A copy of `sleep` under GNOME Shell's name, for the guard that looks for this user's gnome-shell.
        const QString bin = m_session->home() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        // Linux names a process after the file it was started from, and pgrep -x compares that
        // name, so the copy matches where sleep would not. QFile::copy carries the execute
        // permission over.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), bin + QStringLiteral("/gnome-shell")));
        m_shell = &m_session->start(bin + QStringLiteral("/gnome-shell"), {QStringLiteral("infinity")});
        set(QStringLiteral("org.gnome.shell"), QStringLiteral("favorite-apps"), kFavorites);
    }

    std::unique_ptr<LinuxSession> m_session;
    QProcess* m_shell = nullptr;
    DashToDockBackend m_dashDock;
};

// Each setting written, as its keys then hold it, read back, and reset to the extension's default.
TEST_F(DashToDockTest, WritesReadsAndResetsEachSetting)
{
    struct Key {
        const char* key;
        const char* stored;
    };
    struct Case {
        DockSetting setting;
        QVariant value;
        std::vector<Key> keys;
        // Differs from value where the write clamps: 200 is stored and read back as 128, 8 as 16.
        QVariant readBack;
    };
    // Doubles are printed with up to 17 significant digits: 0.5 is exact in binary and stays
    // short, while the double nearest to 0.3 prints as 0.29999999999999999 and still reads back
    // equal to 0.3.
    const Case cases[] = {
        {DockSetting::size, 200.0, {{"dash-max-icon-size", "128"}}, 128.0},
        {DockSetting::size, 8.0, {{"dash-max-icon-size", "16"}}, 16.0},
        {DockSetting::size, 40.0, {{"dash-max-icon-size", "40"}}, 40.0},
        {DockSetting::pos, QStringLiteral("left"), {{"dock-position", "'LEFT'"}}, QStringLiteral("left")},
        {DockSetting::pos, QStringLiteral("right"), {{"dock-position", "'RIGHT'"}}, QStringLiteral("right")},
        {DockSetting::autohideOn,
         true,
         {{"dock-fixed", "false"}, {"autohide", "true"}, {"intellihide", "false"}},
         true},
        {DockSetting::autohideOn, false, {{"dock-fixed", "true"}}, false},
        {DockSetting::ahDelay, 0.5, {{"show-delay", "0.5"}}, 0.5},
        {DockSetting::ahDelay, 0.3, {{"show-delay", "0.29999999999999999"}}, 0.3},
        {DockSetting::ahSpeed, 0.7, {{"animation-time", "0.69999999999999996"}}, 0.7},
    };
    DockSettings picture;
    for (const Case& c : cases) {
        const DockKey& k = dockKey(c.setting);
        SCOPED_TRACE(k.tweakKey);
        // write takes the whole picture beside the single value, so the new value is put there
        // first. The cases share one picture and the reset does not roll it back, so later cases
        // carry earlier values.
        setSettingValue(picture, k, c.value);
        const DockStep step = await(m_dashDock.write(k, c.value, picture));
        ASSERT_TRUE(step.ok) << step.problem.toStdString();
        for (const Key& key : c.keys)
            EXPECT_EQ(get(kDash, QString::fromLatin1(key.key)), QString::fromLatin1(key.stored)) << key.key;
        const DockReading r = await(m_dashDock.read());
        ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        EXPECT_EQ(r.values.at(c.setting), c.readBack);
        const DockStep reset = await(m_dashDock.reset(k));
        ASSERT_TRUE(reset.ok) << reset.problem.toStdString();
        // An empty dump means that reset removed the keys instead of writing the defaults into
        // them, and that one case leaves nothing behind for the next.
        EXPECT_EQ(shell(QStringLiteral("dconf dump /org/gnome/shell/extensions/dash-to-dock/")).out, QString());
    }
    for (DockSetting unmapped :
         {DockSetting::magnification, DockSetting::magSize, DockSetting::showIndicators, DockSetting::effect})
        EXPECT_FALSE(m_dashDock.has(unmapped));
}

TEST_F(DashToDockTest, ReadsOnlyWhatBayloCanShow)
{
    set(kDash, QStringLiteral("dock-position"), QStringLiteral("TOP"));
    // Fixed off and autohide on, but intellihide on: the dock shows while no window overlaps it.
    set(kDash, QStringLiteral("dock-fixed"), QStringLiteral("false"));
    set(kDash, QStringLiteral("autohide"), QStringLiteral("true"));
    set(kDash, QStringLiteral("intellihide"), QStringLiteral("true"));
    const DockReading r = await(m_dashDock.read());
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    // TOP is valid for the extension but is not a position Baylo can show, so the setting is left
    // out of the reading instead of being replaced by another position.
    EXPECT_FALSE(r.values.contains(DockSetting::pos));
    EXPECT_EQ(r.values.at(DockSetting::autohideOn).toBool(), false);
    // The third name holds an apostrophe and is printed between double quotes, so a count of 3
    // covers both quote styles.
    EXPECT_EQ(r.appCount, 3);
    EXPECT_EQ(r.mode, Mode::normal);
}

// Minimal mode shows in the show-favorites key while the list itself stays, so the app count is
// still 3 when the mode reads minimal.
TEST_F(DashToDockTest, MinimalHidesTheFavoritesWithoutTouchingThem)
{
    await(m_dashDock.switchToMinimal({}));
    EXPECT_EQ(get(kDash, QStringLiteral("show-favorites")), QStringLiteral("false"));
    EXPECT_EQ(favorites(), kFavorites);
    const DockReading minimal = await(m_dashDock.read());
    EXPECT_EQ(minimal.mode, Mode::minimal);
    EXPECT_EQ(minimal.appCount, 3);

    const ModeSwitchEnd back = await(m_dashDock.switchToNormal());
    EXPECT_TRUE(back.restored);
    EXPECT_EQ(get(kDash, QStringLiteral("show-favorites")), QStringLiteral("true"));
    EXPECT_EQ(favorites(), kFavorites);
    EXPECT_EQ(await(m_dashDock.read()).mode, Mode::normal);
}

TEST_F(DashToDockTest, SnapshotBringsBackTheSettingsAndFavorites)
{
    // The space, the $(x) and the quotes would break a command that put this path in unquoted: a
    // shell would split it and try to run x.
    const QString snapshot = m_session->home() + QStringLiteral("/snap $(x) 'y'.tar");
    set(kDash, QStringLiteral("dash-max-icon-size"), QStringLiteral("36"));
    set(kDash, QStringLiteral("show-favorites"), QStringLiteral("false"));
    ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_dashDock.exportSnapshotCommand(snapshot))).ok);
    EXPECT_TRUE(await(runCommand(QStringLiteral("chk"), m_dashDock.checkSnapshotCommand(snapshot))).ok);
    // Not a file another dock takes for its own.
    EXPECT_FALSE(await(runCommand(QStringLiteral("chk"), PlankBackend().checkSnapshotCommand(snapshot))).ok);

    set(kDash, QStringLiteral("dash-max-icon-size"), QStringLiteral("64"));
    set(kDash, QStringLiteral("show-favorites"), QStringLiteral("true"));
    set(kDash, QStringLiteral("dock-position"), QStringLiteral("LEFT"));
    set(QStringLiteral("org.gnome.shell"), QStringLiteral("favorite-apps"), QStringLiteral("['other.desktop']"));
    ASSERT_TRUE(await(runCommand(QStringLiteral("rs"), m_dashDock.restoreSnapshotCommand(snapshot))).ok);
    EXPECT_EQ(get(kDash, QStringLiteral("dash-max-icon-size")), QStringLiteral("36"));
    EXPECT_EQ(get(kDash, QStringLiteral("show-favorites")), QStringLiteral("false"));
    // The position was at its default when the snapshot was taken. LEFT, set since, must give way
    // to BOTTOM again, so a restore cannot merely lay the snapshot's changed keys over the present
    // settings.
    EXPECT_EQ(get(kDash, QStringLiteral("dock-position")), QStringLiteral("'BOTTOM'"));
    EXPECT_EQ(favorites(), kFavorites);

    const QString bogus = m_session->home() + QStringLiteral("/bogus.tar");
    // A readable tar archive without a dock's settings in it, so the refusal has to come from its
    // contents, not from tar failing to open it.
    ASSERT_EQ(shell(QStringLiteral("tar -cf ") + shellQuote(bogus) + QStringLiteral(" -C / etc/hostname")).code, 0);
    set(kDash, QStringLiteral("dash-max-icon-size"), QStringLiteral("50"));
    EXPECT_FALSE(await(runCommand(QStringLiteral("rs"), m_dashDock.restoreSnapshotCommand(bogus))).ok);
    TweakValues values;
    // The exit code tells this refusal apart from a finished load. The size staying at 50 below
    // shows that it came before anything was overwritten.
    EXPECT_EQ(await(runCommand(QStringLiteral("ld"), m_dashDock.loadCommand(bogus, values))).exitCode,
              int(LoadExit::notImported));
    EXPECT_EQ(get(kDash, QStringLiteral("dash-max-icon-size")), QStringLiteral("50"));
    EXPECT_EQ(favorites(), kFavorites);
}

TEST_F(DashToDockTest, PresetLoadWritesItsSettingsAndMode)
{
    const QString snapshot = m_session->home() + QStringLiteral("/preset.tar");
    set(kDash, QStringLiteral("dock-position"), QStringLiteral("RIGHT"));
    ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_dashDock.exportSnapshotCommand(snapshot))).ok);
    set(kDash, QStringLiteral("dock-position"), QStringLiteral("LEFT"));
    const TweakValues values = readTweaks(
        Tweaks::parse(R"({"mode": "minimal", "size": 30, "autohideOn": true, "pos": "right"})"), WrongKind::Fail);
    // RIGHT is both in the snapshot and in the tweaks, against the LEFT set since. Size 30 and
    // minimal mode come from the tweaks alone, so finding them shows that the tweaks are applied
    // as well as the snapshot.
    EXPECT_EQ(await(runCommand(QStringLiteral("ld"), m_dashDock.loadCommand(snapshot, values))).exitCode,
              int(LoadExit::done));
    EXPECT_EQ(get(kDash, QStringLiteral("dash-max-icon-size")), QStringLiteral("30"));
    EXPECT_EQ(get(kDash, QStringLiteral("dock-fixed")), QStringLiteral("false"));
    EXPECT_EQ(get(kDash, QStringLiteral("intellihide")), QStringLiteral("false"));
    EXPECT_EQ(get(kDash, QStringLiteral("dock-position")), QStringLiteral("'RIGHT'"));
    EXPECT_EQ(get(kDash, QStringLiteral("show-favorites")), QStringLiteral("false"));
    EXPECT_EQ(favorites(), kFavorites);
}

// The reset empties the extension's dconf path, which brings show-favorites back to its default,
// true. The favorites belong to the org.gnome.shell schema and have to come through unchanged.
TEST_F(DashToDockTest, FactoryResetLeavesTheFavorites)
{
    set(kDash, QStringLiteral("dash-max-icon-size"), QStringLiteral("64"));
    set(kDash, QStringLiteral("show-favorites"), QStringLiteral("false"));
    await(m_dashDock.resetToFactory());
    EXPECT_EQ(shell(QStringLiteral("dconf dump /org/gnome/shell/extensions/dash-to-dock/")).out, QString());
    EXPECT_EQ(get(kDash, QStringLiteral("show-favorites")), QStringLiteral("true"));
    EXPECT_EQ(favorites(), kFavorites);
    EXPECT_TRUE(m_dashDock.factoryResetQuestion().contains(QStringLiteral("favorite")));
}

TEST_F(DashToDockTest, WithoutGnomeShellEverythingIsRefused)
{
    LinuxSession::stop(*m_shell);
    // pgrep exits non-zero once no process of that name is left; waiting for that keeps the calls
    // below from finding one that is still ending.
    ASSERT_TRUE(eventually([] { return shell(QStringLiteral("pgrep -x gnome-shell")).code != 0; }));
    const QString expected = QStringLiteral("Dash to Dock is not running — start it, then try again");
    EXPECT_EQ(await(m_dashDock.read()).problem, expected);
    const DockStep step = await(m_dashDock.write(dockKey(DockSetting::size), 64.0, DockSettings{}));
    EXPECT_EQ(step.problem, expected);
    // read and write hand the refusal back in problem, but the mode switch and the factory reset
    // throw, so a caller has to handle both ways.
    EXPECT_THROW(await(m_dashDock.switchToMinimal({})), std::runtime_error);
    EXPECT_THROW(await(m_dashDock.resetToFactory()), std::runtime_error);
    EXPECT_EQ(shell(QStringLiteral("dconf dump /org/gnome/shell/extensions/dash-to-dock/")).out, QString());
}

// The gnome-shell process still runs here, so the failure reported is the schema's and not the one
// for a dock that is not running.
TEST_F(DashToDockTest, WithoutTheSchemaTheReadSaysSo)
{
    m_session->setEnv("GSETTINGS_SCHEMA_DIR", QByteArray());
    const DockReading r = await(m_dashDock.read());
    EXPECT_EQ(r.problem, QStringLiteral("Dash to Dock's settings schema is not installed "
                                        "(org.gnome.shell.extensions.dash-to-dock)"));
}

} // namespace

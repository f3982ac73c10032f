// The Linux docks' lines cut short: Plank's mode switches, snapshot restores and exports killed at random points
// (seeded), and Dash to Dock's loads and restores with dconf refusing from a given write on. Whatever happens, no
// launcher is lost and the next switch brings the dock back whole. Each test prints its figures.
#include "app/dock/dashtodockbackend.h"
#include "app/dock/plankbackend.h"
#include "app/runner/runner.h"
#include "app/storage/text.h"
#include "tests/dock/linuxsession.h"
#include "tests/faults/faultseed.h"
#include "tests/support/async.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <unistd.h>

using namespace baylo;
using namespace std::chrono_literals;
using baylo::test::await;
using baylo::test::eventually;
using baylo::test::LinuxSession;
using baylo::test::shell;

namespace {

const QString kPlankSchema = QStringLiteral("net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/");
const QString kPlankSystemSchema = QStringLiteral("/usr/share/glib-2.0/schemas/net.launchpad.plank.gschema.xml");
// More than a few, so that a kill can land between two moves.
const QStringList kApps = {QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("gamma"),
                           QStringLiteral("beta"),  QStringLiteral("omega"), QStringLiteral("kappa")};
constexpr auto kDockDeadline = 30s;
const QString kDashSchemaXml =
    QStringLiteral(BAYLO_TEST_SCHEMAS "/org.gnome.shell.extensions.dash-to-dock.gschema.xml");
const QString kDash = QStringLiteral("org.gnome.shell.extensions.dash-to-dock");

QString plankGet(const QString& key)
{
    return shell(QStringLiteral("gsettings get ") + shellWord(kPlankSchema) + QLatin1Char(' ') + key).out;
}

bool plankSet(const QString& key, const QString& value)
{
    return shell(QStringLiteral("gsettings set ") + shellWord(kPlankSchema) + QLatin1Char(' ') + key +
                 QLatin1Char(' ') + shellWord(value))
               .code == 0;
}

// The apps Plank shows, by name, from its own D-Bus list.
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
    return QDir(folder).entryList({QStringLiteral("*.dockitem")}, QDir::Files, QDir::Name);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString itemOrder(const QStringList& apps)
{
    QStringList quoted;
    for (const QString& app : apps)
        quoted << QLatin1Char('\'') + app + QStringLiteral(".dockitem'");
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A command line running in a process group of its own, so that a kill takes everything it started.
class GroupRun {
public:
    explicit GroupRun(const QString& line)
    {
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(QStringLiteral("bash"), {QStringLiteral("-c"), line});
        m_process.waitForStarted();
    }
    ~GroupRun() { killGroup(); }
    GroupRun(const GroupRun&) = delete;
    GroupRun& operator=(const GroupRun&) = delete;

    [[nodiscard]] bool running() { return !m_process.waitForFinished(0) && m_process.state() != QProcess::NotRunning; }
    // SIGKILL to the whole group; false when the line had already ended.
    bool killGroup()
    {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        const bool wasRunning = running();
        if (m_process.processId() > 0)
            ::kill(-pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10'000);
        return wasRunning;
    }

private:
    QProcess m_process;
};

// Polls `happened` until it holds or the line ends; whether it held.
bool waitFor(GroupRun& run, const std::function<bool()>& happened)
{
    QElapsedTimer t;
    t.start();
    while (!happened()) {
        if (!run.running() || t.elapsed() > 20'000)
            return happened();
        QThread::usleep(2'000);
    }
    return true;
}

// How a kill point is chosen: at once, on the line's first visible change, some time after it, or blindly.
enum class KillAt { once, onEvent, afterEvent, blind };

class PlankFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList missing = test::missingTools(
            {QStringLiteral("plank"), QStringLiteral("Xvfb"), QStringLiteral("dbus-daemon"), QStringLiteral("gdbus"),
             QStringLiteral("gsettings"), QStringLiteral("dconf"), QStringLiteral("tar")});
        if (!missing.isEmpty() || !QFile::exists(kPlankSystemSchema))
            GTEST_SKIP() << "Skipped: Plank and its tools are not installed (scripts/setup): "
                         << missing.join(QLatin1Char(' ')).toStdString();
        m_session = std::make_unique<LinuxSession>(LinuxSession::Display::xvfb);
        const QString apps = m_session->dataHome() + QStringLiteral("/applications");
        QDir().mkpath(apps);
        QDir().mkpath(launchers());
        for (const QString& app : kApps) {
            const QString desktop = apps + QLatin1Char('/') + app + QStringLiteral(".desktop");
            writeFile(desktop, "[Desktop Entry]\nType=Application\nName=" + app.toUtf8() +
                                   "\nExec=true\nIcon=utilities-terminal\n");
            // Each file its own bytes, so that a launcher swapped for another's is seen.
            const QString name = app + QStringLiteral(".dockitem");
            writeFile(launchers() + QLatin1Char('/') + name,
                      "[PlankDockItemPreferences]\nLauncher=" + QUrl::fromLocalFile(desktop).toEncoded() + "\n# " +
                          app.toUtf8() + "\n");
            m_files[name] = contents(launchers() + QLatin1Char('/') + name);
        }
        ASSERT_TRUE(plankSet(QStringLiteral("dock-items"), itemOrder(kApps)));
        m_session->start(QStringLiteral("plank"), {});
        ASSERT_TRUE(eventually([] { return shownApps() == kApps; }, kDockDeadline)) << "Plank showed no launchers";
    }

    void TearDown() override
    {
        if (m_session)
            std::printf("%s\n", m_figures.c_str());
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    [[nodiscard]] QString launchers() const
    {
        return m_session->configHome() + QStringLiteral("/plank/dock1/launchers");
    }
    [[nodiscard]] QString backup() const
    {
        return m_session->dataHome() + QStringLiteral("/baylo/plank-dock1-launchers");
    }

    // Each launcher of the start is in the launcher folder or the backup, exactly once, byte for byte; the
    // number of those that are not, each reported.
    int launchersNotWhole(const std::string& when) const
    {
        int bad = 0;
        for (const auto& [name, bytes] : m_files) {
            int copies = 0;
            for (const QString& folder : {launchers(), backup()}) {
                const QString path = folder + QLatin1Char('/') + name;
                if (!QFile::exists(path))
                    continue;
                ++copies;
                if (contents(path) != bytes) {
                    ADD_FAILURE() << path.toStdString() << " changed " << when;
                    ++bad;
                }
            }
            if (copies != 1) {
                ADD_FAILURE() << name.toStdString() << " is there " << copies << " times " << when;
                ++bad;
            }
        }
        return bad;
    }

    // After a completed Normal: every launcher back in the folder, none in the backup, all shown by Plank.
    int notAllBack(const std::string& when) const
    {
        int bad = launchersNotWhole(when);
        if (!dockitems(backup()).isEmpty()) {
            ADD_FAILURE() << "the backup still holds launchers " << when;
            ++bad;
        }
        QStringList expected = kApps;
        expected.sort();
        QStringList shown;
        // Plank reads a launcher's file a moment after it appears: waited for, within the deadline.
        eventually(
            [&] {
                shown = shownApps();
                shown.sort();
                return shown == expected;
            },
            kDockDeadline);
        if (shown != expected) {
            ADD_FAILURE() << "Plank shows " << shown.join(QLatin1Char(' ')).toStdString() << " " << when;
            ++bad;
        }
        return bad;
    }

    // Runs `line`, kills its group at a point `random` chooses (the first visible change being `changed`), and
    // says in which phase the kill landed, as `phase` tells from the files then ("ended" when the line had
    // already finished). A delay, where one is drawn, is below `maxDelayMs`: about the line's length.
    QString cut(const QString& line, std::mt19937& random, const std::function<bool()>& changed,
                const std::function<QString()>& phase, int maxDelayMs)
    {
        const auto at = KillAt(random() % 4);
        const int delayMs = int(random() % unsigned(maxDelayMs));
        GroupRun run(line);
        switch (at) {
        case KillAt::once:
            break;
        case KillAt::onEvent:
            waitFor(run, changed);
            break;
        case KillAt::afterEvent:
            waitFor(run, changed);
            QThread::msleep(delayMs);
            break;
        case KillAt::blind:
            QThread::msleep(delayMs);
            break;
        }
        // Told after the kill: the folders no longer move.
        return run.killGroup() ? phase() : QStringLiteral("ended");
    }

    [[nodiscard]] int count(const QString& folder) const { return int(dockitems(folder).size()); }

    void addFigures(const char* what, int rounds, const std::map<QString, int>& phases, int bad)
    {
        m_figures += std::string(what) + ": " + std::to_string(rounds) + " rounds; kills by phase:";
        for (const auto& [phase, n] : phases)
            m_figures += " " + phase.toStdString() + "=" + std::to_string(n);
        m_figures += "; launchers lost, doubled or changed: " + std::to_string(bad) + "\n";
    }

    std::unique_ptr<LinuxSession> m_session;
    std::map<QString, QByteArray> m_files;
    PlankBackend m_plankDock;
    std::string m_figures;
};

constexpr int kRounds = 15;

// The line that is cut, whether the round starts in Minimal (run to its end first), and about how long the line
// runs here, which bounds the delays drawn.
enum class Line { minimal, normal, restore };
struct CutCase {
    const char* name;
    Line line;
    bool fromMinimal;
    int lengthMs;
};

const CutCase kCutCases[] = {
    {"Minimal", Line::minimal, false, 300},
    {"Normal", Line::normal, true, 600},
    {"restore in Minimal", Line::restore, true, 1200},
    {"restore in Normal", Line::restore, false, 1200},
};

// Each line of the table killed anywhere, then Normal run to its end: every launcher is back, once, unchanged,
// and Plank shows them all.
TEST_F(PlankFaults, KilledAnywhereNormalBringsEveryLauncherBack)
{
    const unsigned seed = test::faultSeed();
    std::mt19937 random(seed);
    // A snapshot of the dock as it is now, in Normal: what the restores bring back.
    const QString snapshot = m_session->home() + QStringLiteral("/snap 'all'.tar");
    ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_plankDock.exportSnapshotCommand(snapshot))).ok);
    const int n = int(kApps.size());

    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.name);
        std::map<QString, int> phases;
        int bad = 0;
        int played = 0;
        for (int round = 0; round < kRounds; ++round) {
            ++played;
            const std::string when = std::string("after ") + c.name + " cut in round " + std::to_string(round);
            if (c.fromMinimal) {
                ASSERT_NO_THROW(await(m_plankDock.switchToMinimal({}))) << when;
            }
            const int inBackup = count(backup());
            QString line;
            std::function<bool()> changed;
            std::function<QString()> phase;
            switch (c.line) {
            case Line::minimal:
                line = m_plankDock.minimalCommand();
                changed = [&] { return count(launchers()) < n; };
                phase = [&] {
                    const int left = count(launchers());
                    return left == n  ? QStringLiteral("before-moves")
                           : left > 0 ? QStringLiteral("moving")
                                      : QStringLiteral("settling");
                };
                break;
            case Line::normal:
                line = m_plankDock.normalCommand();
                changed = [&] { return count(launchers()) > 0; };
                phase = [&] {
                    const int back = count(launchers());
                    return back == 0  ? QStringLiteral("before-moves")
                           : back < n ? QStringLiteral("moving")
                                      : QStringLiteral("settling");
                };
                break;
            case Line::restore:
                line = m_plankDock.restoreSnapshotCommand(snapshot);
                // A restore's launchers go through the backup: where they are tells how far it went.
                changed = [&] { return count(backup()) != inBackup || count(launchers()) != n - inBackup; };
                phase = [&] {
                    const int b = count(backup());
                    const int l = count(launchers());
                    if (l + b < n)
                        return QStringLiteral("launchers-missing");
                    return b == 0   ? QStringLiteral("all-in-folder")
                           : l == 0 ? QStringLiteral("all-in-backup")
                                    : QStringLiteral("split");
                };
                break;
            }
            const QString landed = cut(line, random, changed, phase, c.lengthMs);
            ++phases[landed];
            try {
                const ModeSwitchEnd end = await(m_plankDock.switchToNormal());
                (void)end;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "Normal failed " << when << " (" << landed.toStdString() << "): " << e.what();
                ++bad;
            }
            bad += notAllBack(when + " (" + landed.toStdString() + ")");
            if (HasFatalFailure() || bad > 0)
                break;
        }
        addFigures(c.name, played, phases, bad);
        EXPECT_EQ(bad, 0);
    }
}

// An export killed anywhere while a good snapshot is at its path: the old file stays whole and restores the old
// state.
TEST_F(PlankFaults, AnExportCutShortLeavesTheOldSnapshotWhole)
{
    constexpr int kKills = 20;
    const unsigned seed = test::faultSeed();
    std::mt19937 random(seed);
    const QString snapshot = m_session->home() + QStringLiteral("/keep $(me).tar");
    ASSERT_TRUE(plankSet(QStringLiteral("icon-size"), QStringLiteral("40")));
    ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_plankDock.exportSnapshotCommand(snapshot))).ok);
    const QByteArray good = contents(snapshot);
    ASSERT_FALSE(good.isEmpty());
    ASSERT_TRUE(plankSet(QStringLiteral("icon-size"), QStringLiteral("64")));

    std::map<QString, int> phases;
    int broken = 0;
    int replaced = 0;
    int leftovers = 0;
    const QString temps = QStringLiteral("ls -d ") + shellQuote(snapshot) + QStringLiteral(".?????? 2>/dev/null");
    for (int kill = 0; kill < kKills; ++kill) {
        const QString landed = cut(
            m_plankDock.exportSnapshotCommand(snapshot), random, [&] { return shell(temps).code == 0; },
            [&] { return shell(temps).code == 0 ? QStringLiteral("writing") : QStringLiteral("gathering"); }, 150);
        ++phases[landed];
        // Counted and cleared, so that the next kill's phase is its own.
        leftovers += shell(temps + QStringLiteral(" | wc -l")).out.toInt();
        shell(temps + QStringLiteral(" | while IFS= read -r f; do rm -f \"$f\"; done"));
        if (contents(snapshot) == good)
            continue;
        // An export that reached its rename: a whole new snapshot of the dock as it is now, put back to the good one
        // for the next kill. Anything else broke the old file.
        const bool whole = await(runCommand(QStringLiteral("chk"), m_plankDock.checkSnapshotCommand(snapshot))).ok &&
                           shell(m_plankDock.snapshotAppCountCommand(snapshot)).out.toInt() == int(kApps.size()) &&
                           shell(QStringLiteral("tar -xOf ") + shellQuote(snapshot) + QStringLiteral(" settings.ini"))
                               .out.contains(QStringLiteral("icon-size=64"));
        ++(whole ? replaced : broken);
        EXPECT_TRUE(whole) << "the snapshot was broken by a kill while " << landed.toStdString();
        writeFile(snapshot, good);
    }
    EXPECT_TRUE(await(runCommand(QStringLiteral("chk"), m_plankDock.checkSnapshotCommand(snapshot))).ok);
    ASSERT_TRUE(await(runCommand(QStringLiteral("rs"), m_plankDock.restoreSnapshotCommand(snapshot))).ok);
    EXPECT_EQ(plankGet(QStringLiteral("icon-size")), QStringLiteral("40"));
    EXPECT_EQ(launchersNotWhole("after the restore"), 0);
    m_figures = "export: " + std::to_string(kKills) + " kills; by phase:";
    for (const auto& [phase, n] : phases)
        m_figures += " " + phase.toStdString() + "=" + std::to_string(n);
    m_figures += "; replaced whole by the export: " + std::to_string(replaced) +
                 "; old snapshot broken: " + std::to_string(broken) +
                 "; half-written files left beside it: " + std::to_string(leftovers);
    EXPECT_EQ(broken, 0);
}

// Dash to Dock's lines with dconf refusing every write from the k-th on (its database made immutable then), for
// each k the line reaches: a refusal inside the restore leaves the whole database as it was (exit 1), one after
// it leaves the snapshot in and only the preset's own keys part written (exit 2).
class DashFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList missing = test::missingTools({QStringLiteral("dbus-daemon"), QStringLiteral("gsettings"),
                                                        QStringLiteral("dconf"), QStringLiteral("glib-compile-schemas"),
                                                        QStringLiteral("tar"), QStringLiteral("chattr")});
        if (!missing.isEmpty() || !QFile::exists(kDashSchemaXml))
            GTEST_SKIP() << "Skipped: Dash to Dock's schema or GSettings' tools are not installed (scripts/setup) "
                         << missing.join(QLatin1Char(' ')).toStdString();
        m_session = std::make_unique<LinuxSession>(LinuxSession::Display::none);
        const QString schemas = m_session->home() + QStringLiteral("/schemas");
        QDir().mkpath(schemas);
        ASSERT_TRUE(QFile::copy(kDashSchemaXml, schemas + QStringLiteral("/dash-to-dock.gschema.xml")));
        ASSERT_EQ(shell(QStringLiteral("glib-compile-schemas ") + shellQuote(schemas)).code, 0);
        m_session->setEnv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
        // A copy of `sleep` under GNOME Shell's name, for the guard that looks for this user's gnome-shell; and
        // gsettings and dconf behind counters that make the database immutable from the chosen write on.
        const QString bin = m_session->home() + QStringLiteral("/bin");
        m_faults = m_session->home() + QStringLiteral("/faults");
        QDir().mkpath(bin);
        QDir().mkpath(m_faults);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), bin + QStringLiteral("/gnome-shell")));
        m_session->start(bin + QStringLiteral("/gnome-shell"), {QStringLiteral("infinity")});
        for (const char* tool : {"gsettings", "dconf"}) {
            const QString wrapper = bin + QLatin1Char('/') + QLatin1String(tool);
            QFile f(wrapper);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // A write to GSettings' memory backend never reaches dconf: not counted.
            f.write(
                QByteArray("#!/bin/bash\n[ \"$GSETTINGS_BACKEND\" = memory ] || case \"$1\" in set|reset|load|write)\n"
                           "  d=$BAYLO_REFUSALS; n=$(( $(cat \"$d/writes\") + 1 )); echo \"$n\" >\"$d/writes\"\n"
                           "  [ \"$n\" -lt \"$(cat \"$d/from\")\" ] || chattr +i \"$BAYLO_DCONF_DB\" ;;\nesac\n"
                           "exec /usr/bin/") +
                tool + " \"$@\"\n");
            f.close();
            ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        m_db = m_session->configHome() + QStringLiteral("/dconf/user");
        m_session->setEnv("BAYLO_REFUSALS", QFile::encodeName(m_faults));
        m_session->setEnv("BAYLO_DCONF_DB", QFile::encodeName(m_db));
        m_session->setEnv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        refuseFrom(0);

        // The snapshot: other favorites, other keys.
        m_snapshot = m_session->home() + QStringLiteral("/snap 'd' $(x).tar");
        set(QStringLiteral("org.gnome.shell"), QStringLiteral("favorite-apps"),
            QStringLiteral("['other.desktop', 'firefox-esr.desktop']"));
        set(kDash, QStringLiteral("dash-max-icon-size"), QStringLiteral("36"));
        set(kDash, QStringLiteral("show-favorites"), QStringLiteral("false"));
        ASSERT_TRUE(await(runCommand(QStringLiteral("exp"), m_dashDock.exportSnapshotCommand(m_snapshot))).ok);
        ASSERT_EQ(shell(QStringLiteral("/usr/bin/dconf reset -f /")).code, 0);
        // The state each run starts from: a key the snapshot lacks too, which its restore resets.
        set(QStringLiteral("org.gnome.shell"), QStringLiteral("favorite-apps"),
            QStringLiteral("['org.gnome.Nautilus.desktop', \"it's.desktop\"]"));
        set(kDash, QStringLiteral("dash-max-icon-size"), QStringLiteral("64"));
        set(kDash, QStringLiteral("dock-position"), QStringLiteral("LEFT"));
        set(kDash, QStringLiteral("show-delay"), QStringLiteral("0.5"));
        m_start = dump();
        ASSERT_TRUE(QFile::exists(m_db));
        if (shell(QStringLiteral("chattr +i ") + shellQuote(m_db) + QStringLiteral(" && chattr -i ") + shellQuote(m_db))
                .code != 0)
            GTEST_SKIP() << "Skipped: making dconf's database immutable (chattr +i) needs root and ext4";
    }

    void TearDown() override
    {
        if (m_session)
            shell(QStringLiteral("chattr -i ") + shellQuote(m_db));
    }

    static void set(const QString& schema, const QString& key, const QString& value)
    {
        ASSERT_EQ(shell(QStringLiteral("/usr/bin/gsettings set ") + schema + QLatin1Char(' ') + key + QLatin1Char(' ') +
                        shellWord(value))
                      .code,
                  0);
    }

    // 0: never.
    void refuseFrom(int write)
    {
        shell(QStringLiteral("chattr -i ") + shellQuote(m_db));
        shell(QStringLiteral("echo 0 >") + shellQuote(m_faults + QStringLiteral("/writes")) +
              QStringLiteral("; echo ") + QString::number(write > 0 ? write : 1'000'000) + QStringLiteral(" >") +
              shellQuote(m_faults + QStringLiteral("/from")));
    }
    [[nodiscard]] int writes() const
    {
        return shell(QStringLiteral("cat ") + shellQuote(m_faults + QStringLiteral("/writes"))).out.toInt();
    }

    static QString dump() { return shell(QStringLiteral("dconf dump /")).out; }

    // Back to the state of the start, dconf writable.
    void putBack()
    {
        refuseFrom(0);
        ASSERT_EQ(shell(QStringLiteral("/usr/bin/dconf reset -f / && printf '%s\\n' ") + shellWord(m_start) +
                        QStringLiteral(" | /usr/bin/dconf load /"))
                      .code,
                  0);
        ASSERT_EQ(dump(), m_start);
    }

    // `key=value` of each key under `section` of a dump.
    static std::map<QString, QString> section(const QString& dumped, const QString& name)
    {
        std::map<QString, QString> keys;
        bool inside = false;
        for (const QString& line : dumped.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                inside = line == QLatin1Char('[') + name + QLatin1Char(']');
            else if (inside && line.contains(QLatin1Char('=')))
                keys[line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
        }
        return keys;
    }

    std::unique_ptr<LinuxSession> m_session;
    QString m_faults;
    QString m_db;
    QString m_snapshot;
    QString m_start;
    DashToDockBackend m_dashDock;
};

TEST_F(DashFaults, ARefusedWriteInALoadOrARestoreChangesNothingElse)
{
    const TweakValues values =
        readTweaks(Tweaks::parse(R"({"mode": "minimal", "size": 30, "pos": "right"})"), WrongKind::Fail);
    const QString extension = QStringLiteral("org/gnome/shell/extensions/dash-to-dock");
    const QString shellSection = QStringLiteral("org/gnome/shell");
    struct Case {
        const char* name;
        QString line;
        bool load;
    };
    const Case cases[] = {
        {"preset load", m_dashDock.loadCommand(m_snapshot, values), true},
        {"snapshot restore", m_dashDock.restoreSnapshotCommand(m_snapshot), false},
    };
    // What the snapshot alone brings.
    refuseFrom(0);
    ASSERT_TRUE(await(runCommand(QStringLiteral("rs"), m_dashDock.restoreSnapshotCommand(m_snapshot))).ok);
    const QString restored = dump();
    const auto get = [](const QString& schema, const char* key) {
        return shell(QStringLiteral("gsettings get ") + schema + QLatin1Char(' ') + QLatin1String(key)).out;
    };
    EXPECT_EQ(get(QStringLiteral("org.gnome.shell"), "favorite-apps"),
              QStringLiteral("['other.desktop', 'firefox-esr.desktop']"));
    EXPECT_EQ(get(kDash, "dash-max-icon-size"), QStringLiteral("36"));
    // Keys the snapshot lacks are back at the extension's defaults.
    EXPECT_EQ(get(kDash, "dock-position"), QStringLiteral("'BOTTOM'"));
    EXPECT_EQ(get(kDash, "show-delay"), QStringLiteral("0.25"));
    putBack();

    std::string figures;
    int faults = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refuseFrom(0);
        ASSERT_EQ(await(runCommand(QStringLiteral("ok"), c.line)).exitCode, 0);
        const int total = writes();
        ASSERT_GT(total, 0);
        const QString done = dump();
        putBack();
        std::map<int, int> exits;
        for (int k = 1; k <= total; ++k) {
            const std::string when = std::string(c.name) + " refused from write " + std::to_string(k);
            refuseFrom(k);
            const int code = await(runCommand(QStringLiteral("refused"), c.line)).exitCode;
            ++exits[code];
            shell(QStringLiteral("chattr -i ") + shellQuote(m_db));
            const QString now = dump();
            bool ok = true;
            if (code == 0) {
                // Only a write that changed nothing may be refused unseen.
                EXPECT_EQ(now, done) << when << ": reported done";
                ok = now == done;
            } else if (!c.load || code == int(LoadExit::notImported)) {
                EXPECT_EQ(now, m_start) << when << ": exit " << code << " changed the database";
                ok = now == m_start;
            } else {
                // The snapshot whole, favorites and all; each of the extension's keys as the snapshot has it or
                // as the load writes it.
                EXPECT_EQ(code, int(LoadExit::settingsFailed)) << when;
                ok = code == int(LoadExit::settingsFailed) &&
                     section(now, shellSection) == section(restored, shellSection);
                EXPECT_EQ(section(now, shellSection), section(restored, shellSection)) << when;
                std::map<QString, QString> from = section(restored, extension);
                std::map<QString, QString> to = section(done, extension);
                std::map<QString, QString> got = section(now, extension);
                std::set<QString> keys;
                for (const auto* m : {&from, &to, &got})
                    for (const auto& [key, value] : *m)
                        keys.insert(key);
                for (const QString& key : keys) {
                    const bool either = got[key] == from[key] || got[key] == to[key];
                    EXPECT_TRUE(either) << when << ": " << key.toStdString() << "=" << got[key].toStdString();
                    ok = ok && either;
                }
            }
            faults += ok ? 0 : 1;
            putBack();
        }
        figures += std::string(c.name) + ": " + std::to_string(total) + " writes, each refused in turn; exits:";
        for (const auto& [code, n] : exits)
            figures += " " + std::to_string(code) + "×" + std::to_string(n);
        figures += "\n";
    }
    std::printf("%sstates other than the documented ones: %d\n", figures.c_str(), faults);
    EXPECT_EQ(faults, 0);
}

} // namespace

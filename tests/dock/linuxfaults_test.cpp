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
    // says in which phase the kill landed, as `phase` tells from the folders afterwards ("ended" when the line
    // had already finished). A delay, where one is drawn, is below `maxDelayMs`: about the line's length.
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
        const QString landed = phase();
        return run.killGroup() ? landed : QStringLiteral("ended");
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

// The switch that was cut, how the round starts (Minimal run to its end first, or not), and the phase a kill
// landed in, as the folders tell it.
struct CutCase {
    const char* name;
    bool fromMinimal;
    QString (*line)(const PlankBackend&, const QString& snapshot);
    int lengthMs; // about how long the line runs here
};

const CutCase kCutCases[] = {
    {"Minimal", false, [](const PlankBackend& p, const QString&) { return p.minimalCommand(); }, 300},
    {"Normal", true, [](const PlankBackend& p, const QString&) { return p.normalCommand(); }, 600},
    {"restore in Minimal", true,
     [](const PlankBackend& p, const QString& s) { return p.restoreSnapshotCommand(s); }, 1200},
    {"restore in Normal", false,
     [](const PlankBackend& p, const QString& s) { return p.restoreSnapshotCommand(s); }, 1200},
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
        for (int round = 0; round < kRounds; ++round) {
            const std::string when = std::string("after ") + c.name + " cut in round " + std::to_string(round);
            if (c.fromMinimal) {
                ASSERT_NO_THROW(await(m_plankDock.switchToMinimal({}))) << when;
            }
            const int inBackup = count(backup());
            std::function<bool()> changed;
            std::function<QString()> phase;
            const QString line = c.line(m_plankDock, snapshot);
            if (line == m_plankDock.minimalCommand()) {
                changed = [&] { return count(launchers()) < n; };
                phase = [&] {
                    const int left = count(launchers());
                    return left == n ? QStringLiteral("before-moves")
                                     : left > 0 ? QStringLiteral("moving") : QStringLiteral("settling");
                };
            } else if (line == m_plankDock.normalCommand()) {
                changed = [&] { return count(launchers()) > 0; };
                phase = [&] {
                    const int back = count(launchers());
                    return back == 0 ? QStringLiteral("before-moves")
                                     : back < n ? QStringLiteral("moving") : QStringLiteral("settling");
                };
            } else {
                // A restore's launchers go through the backup: where they are tells how far it went.
                changed = [&] { return count(backup()) != inBackup || count(launchers()) != n - inBackup; };
                phase = [&] {
                    const int b = count(backup());
                    const int l = count(launchers());
                    if (l + b < n)
                        return QStringLiteral("launchers-missing");
                    return b == 0 ? QStringLiteral("all-in-folder")
                                  : l == 0 ? QStringLiteral("all-in-backup") : QStringLiteral("split");
                };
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
        addFigures(c.name, kRounds, phases, bad);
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
    const QString temps = QStringLiteral("ls -d ") + shellQuote(snapshot) + QStringLiteral(".?????? 2>/dev/null");
    for (int kill = 0; kill < kKills; ++kill) {
        const QString landed = cut(
            m_plankDock.exportSnapshotCommand(snapshot), random,
            [&] { return shell(temps).code == 0; },
            [&] { return shell(temps).code == 0 ? QStringLiteral("writing") : QStringLiteral("gathering"); }, 150);
        ++phases[landed];
        const QByteArray now = contents(snapshot);
        if (landed == QLatin1String("ended")) {
            // A whole new snapshot: put the good one back for the next kill.
            EXPECT_TRUE(await(runCommand(QStringLiteral("chk"), m_plankDock.checkSnapshotCommand(snapshot))).ok);
            writeFile(snapshot, good);
            continue;
        }
        if (now != good) {
            ADD_FAILURE() << "the snapshot changed under a kill while " << landed.toStdString();
            ++broken;
            writeFile(snapshot, good);
        }
    }
    EXPECT_TRUE(await(runCommand(QStringLiteral("chk"), m_plankDock.checkSnapshotCommand(snapshot))).ok);
    const int leftovers = int(shell(temps + QStringLiteral(" | wc -l")).out.toInt());
    ASSERT_TRUE(await(runCommand(QStringLiteral("rs"), m_plankDock.restoreSnapshotCommand(snapshot))).ok);
    EXPECT_EQ(plankGet(QStringLiteral("icon-size")), QStringLiteral("40"));
    EXPECT_EQ(launchersNotWhole("after the restore"), 0);
    m_figures = "export: " + std::to_string(kKills) + " kills; by phase:";
    for (const auto& [phase, n] : phases)
        m_figures += " " + phase.toStdString() + "=" + std::to_string(n);
    m_figures += "; old snapshot broken: " + std::to_string(broken) +
                 "; half-written files left beside it: " + std::to_string(leftovers);
    EXPECT_EQ(broken, 0);
}

} // namespace

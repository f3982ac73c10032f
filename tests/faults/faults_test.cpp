// Faults a user's machine meets: Baylo killed at any moment, a full disk. Whatever happens, every preset
// that was saved stays listed and every listed preset keeps a whole file. Each test prints its figures.

#include "app/core/appcore.h"
#include "app/history/journal.h"
#include "app/presets/presetindex.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "app/storage/text.h"
#include "tests/faults/faultseed.h"
#include "tests/support/async.h"
#include "tests/support/docksimhome.h"
#include "tests/support/fakepreferences.h"
#include "tests/support/helpers.h"
#include "tests/support/scripteddialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

using namespace baylo;
using baylo::test::await;
using baylo::test::bash;
using baylo::test::DockSimHome;
using baylo::test::readAll;

namespace {

// What the index holds now; a failed test assertion when it cannot be read.
QList<Preset> indexNow()
{
    if (!QFileInfo::exists(presetIndexFile()))
        return {};
    try {
        return decodeIndex(readIndexFile(presetIndexFile()));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the index cannot be read: " << e.what();
        return {};
    }
}

// Every listed preset has a whole property-list file.
int presetsWithoutAWholeFile(const QList<Preset>& presets)
{
    int broken = 0;
    for (const Preset& p : presets) {
        if (!bash("plutil -lint " + shellQuote(p.plist()) + " >/dev/null").ok()) {
            ADD_FAILURE() << "preset " << p.id().toStdString() << " has no whole file";
            ++broken;
        }
    }
    return broken;
}

} // namespace

TEST(Faults, KilledAtAnyMomentNoSavedPresetIsLost)
{
    constexpr int kKills = 200;
    const unsigned seed = test::faultSeed();
    std::mt19937 random(seed);
    DockSimHome home;
    QSet<QString> mustStay;  // saved and never offered for deletion
    QSet<QString> mayVanish; // a delete had started
    int saves = 0;
    int lost = 0;
    int broken = 0;
    int frozen = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        QProcess driver;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BAYLO_LOG_FILE"), home.file("baylo.log"));
        driver.setProcessEnvironment(env);
        // Its own process group: the kill takes the commands it started along with it.
        driver.setChildProcessModifier([] { ::setpgid(0, 0); });
        driver.start(QStringLiteral(BAYLO_FAULT_DRIVER), {QString::number(random())});
        ASSERT_TRUE(driver.waitForStarted());
        const auto readLines = [&] {
            while (driver.canReadLine()) {
                const QStringList words = QString::fromUtf8(driver.readLine()).trimmed().split(' ');
                if (words.size() != 2)
                    continue;
                if (words[0] == "saved") {
                    mustStay.insert(words[1]);
                    ++saves;
                } else if (words[0] == "deleting") {
                    mustStay.remove(words[1]);
                    mayVanish.insert(words[1]);
                } else if (words[0] == "deleted") {
                    mayVanish.remove(words[1]);
                }
            }
        };
        QElapsedTimer running;
        running.start();
        const int lifetime = 30 + int(random() % 1000);
        while (running.elapsed() < lifetime && driver.state() == QProcess::Running) {
            driver.waitForReadyRead(int(std::max<qint64>(1, lifetime - running.elapsed())));
            readLines();
        }
        ASSERT_EQ(driver.state(), QProcess::Running)
            << "the driver ended by itself: " << driver.readAllStandardError().toStdString();
        ::kill(-pid_t(driver.processId()), SIGKILL);
        driver.waitForFinished();
        readLines();
        // A load killed while it had the Dock stopped still lets it run again: its line runs on by itself.
        QElapsedTimer waited;
        waited.start();
        const auto stopped = [&] {
            const qint64 dock = home.dockPid();
            return dock != 0 && DockSimHome::processState(dock) == 'T';
        };
        while (stopped() && waited.elapsed() < 8000)
            QThread::msleep(50);
        if (stopped()) {
            ADD_FAILURE() << "the Dock was left stopped (kill " << kill << ")";
            ++frozen;
            (void)bash("pkill -CONT -x Dock; true");
        }

        const QList<Preset> presets = indexNow();
        QSet<QString> listed;
        for (const Preset& p : presets)
            listed.insert(p.id());
        for (const QString& id : std::as_const(mustStay)) {
            if (!listed.contains(id)) {
                ADD_FAILURE() << "preset " << id.toStdString() << " was saved and is gone (kill " << kill << ")";
                ++lost;
            }
        }
        broken += presetsWithoutAWholeFile(presets);
        mustStay.intersect(listed);
    }
    std::printf("killed %d times at random moments; %d saves; presets lost: %d; listed without a whole file: %d; "
                "Docks left stopped: %d\n",
                kKills, saves, lost, broken, frozen);
    RecordProperty("kills", kKills);
    RecordProperty("saves", saves);
    RecordProperty("lost", lost);
    EXPECT_GT(saves, 20) << "too few saves finished to say much";
}

// Undo and redo killed at any moment: the Dock, the journal and the snapshot files agree after the next
// start-up, no entry is lost, nothing is orphaned, and no Dock is left stopped.
TEST(Faults, KilledDuringUndoTheHistoryAndTheDockStayTogether)
{
    constexpr int kKills = 30;
    constexpr int kChanges = 6;
    const unsigned seed = test::faultSeed();
    std::mt19937 random(seed);
    DockSimHome home;
    test::ScopedPreferences prefs;
    // The icon size after each change: the undo list's length says which one the Dock must have.
    const QStringList sizes{"30", "40", "50", "60", "70", "80", "90"};
    ASSERT_TRUE(home.write("tilesize", "-int", sizes[0]));
    Preset kept;
    {
        test::ScriptedDialogs dialogs;
        AppCore core;
        core.setDialogs(&dialogs);
        await(core.dock().sync());
        dialogs.names = {QString("Kept")};
        ASSERT_TRUE(await(core.presets().save()).ok());
        kept = core.presets().presets().front();
        for (int i = 1; i <= kChanges; ++i) {
            const qint64 before = home.dockPid();
            ASSERT_TRUE(await(core.dock().writeSetting(dockKey(DockSetting::size), sizes[i].toInt())).ok());
            home.waitForNewDock(before);
        }
        ASSERT_EQ(readJournal(historyFolder()).undo.size(), kChanges);
    }

    int steps = 0;
    int lostEntries = 0;
    int disagreements = 0;
    int orphans = 0;
    int frozen = 0;
    int presetsLost = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess driver;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BAYLO_LOG_FILE"), home.file("baylo.log"));
        driver.setProcessEnvironment(env);
        driver.setChildProcessModifier([] { ::setpgid(0, 0); });
        driver.start(QStringLiteral(BAYLO_FAULT_DRIVER), {QString::number(random()), QStringLiteral("history")});
        ASSERT_TRUE(driver.waitForStarted());
        QElapsedTimer running;
        running.start();
        const int lifetime = 200 + int(random() % 6000);
        while (running.elapsed() < lifetime && driver.state() == QProcess::Running)
            driver.waitForReadyRead(int(std::max<qint64>(1, lifetime - running.elapsed())));
        ASSERT_EQ(driver.state(), QProcess::Running)
            << "the driver ended by itself: " << driver.readAllStandardError().toStdString();
        ::kill(-pid_t(driver.processId()), SIGKILL);
        driver.waitForFinished();
        steps += int(driver.readAllStandardOutput().count("stepped"));

        // An export it started runs on in a group of its own and finishes its file; the next start-up comes
        // after it. An import left running is the start-up's own to wait for.
        QElapsedTimer strays;
        strays.start();
        while (QProcess::execute(QStringLiteral("pgrep"),
                                 {QStringLiteral("-f"), historyFolder() + "/.*\\.export\\.tmp"}) == 0 &&
               strays.elapsed() < 30000)
            QThread::msleep(50);
        // The next start-up settles whatever the kill left, waiting for an import that runs on by itself.
        {
            AppCore next;
            await(next.history().tidy(), std::chrono::seconds(90));
        }
        const qint64 dock = home.waitForDock();
        if (dock == 0 || DockSimHome::processState(dock) == 'T') {
            ADD_FAILURE() << "the Dock was left stopped (kill " << kill << ")";
            ++frozen;
            (void)bash("pkill -CONT -x Dock; true");
        }
        Journal journal;
        try {
            journal = readJournal(historyFolder());
        } catch (const std::exception& e) {
            FAIL() << "the journal cannot be read after kill " << kill << ": " << e.what();
        }
        EXPECT_FALSE(journal.pending.has_value()) << "kill " << kill;
        const int entries = int(journal.undo.size() + journal.redo.size());
        if (entries != kChanges) {
            ADD_FAILURE() << entries << " history entries after kill " << kill;
            lostEntries += std::max(0, kChanges - entries);
        }
        for (const QList<HistoryEntry>* list : {&journal.undo, &journal.redo})
            for (const HistoryEntry& e : *list)
                if (!bash("plutil -lint " + shellQuote(historyFolder() + "/" + e.file) + " >/dev/null").ok()) {
                    ADD_FAILURE() << e.file.toStdString() << " is named but not whole (kill " << kill << ")";
                    ++lostEntries;
                }
        const QStringList left = historyLeftovers(historyFolder(), journal);
        orphans += int(left.size());
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString() << " (kill " << kill << ")";
        const QString expected = sizes.value(int(journal.undo.size()));
        if (home.read("tilesize") != expected) {
            ADD_FAILURE() << "the Dock has size " << home.read("tilesize").value_or("none").toStdString()
                          << " where the journal says " << expected.toStdString() << " (kill " << kill << ")";
            ++disagreements;
        }
        const QList<Preset> presets = indexNow();
        if (std::none_of(presets.begin(), presets.end(), [&](const Preset& p) { return p.id() == kept.id(); }) ||
            presetsWithoutAWholeFile(presets) > 0)
            ++presetsLost;
    }
    std::printf("killed %d times during undo and redo; %d steps finished; presets lost: %d; history entries lost: "
                "%d; Dock and journal apart: %d; files orphaned: %d; Docks left stopped: %d\n",
                kKills, steps, presetsLost, lostEntries, disagreements, orphans, frozen);
    RecordProperty("kills", kKills);
    RecordProperty("steps", steps);
    EXPECT_EQ(presetsLost, 0);
    EXPECT_GT(steps, 0) << "no step finished: the kills say nothing";
}

namespace {

// Runs an operation to its end; what it says is left aside, only what it leaves behind counts.
QCoro::Task<> ran(QCoro::Task<Outcome> operation) { co_await std::move(operation); }

} // namespace

// A Dock tool that fails, answers nothing, dies or hangs, under every operation that runs it: Baylo is never
// left busy, the preset and its file stay whole, and the mode backup stays.
TEST(Faults, FailingToolsLeaveNothingBusyAndDeleteNothing)
{
    DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    AppCore core;
    core.setDialogs(&dialogs);
    dialogs.names = {QString("Kept")};
    await(core.presets().save());
    ASSERT_EQ(core.presets().presets().size(), 1);
    const Preset kept = core.presets().presets().front();
    const QString backup = home.file("dock_settings_backup.plist");

    const struct {
        const char* name;
        const char* body;
    } modes[] = {
        {"fails", "echo broken >&2; exit 1"},
        {"is killed", "kill -9 $$"},
        {"hangs", "sleep 60"},
    };
    struct Operation {
        const char* name;
        std::function<QCoro::Task<>()> run;
    };
    const Operation operations[] = {
        {"sync", [&] { return core.dock().sync(); }},
        {"save",
         [&] {
             dialogs.names = {QString("During")};
             return ran(core.presets().save());
         }},
        {"load",
         [&] {
             dialogs.confirmAnswers = {true};
             return ran(core.presets().load(kept));
         }},
        {"edit",
         [&] {
             dialogs.edits = {[](EditPresetModel& m) {
                 m.fillFromDock();
                 return true;
             }};
             return ran(core.presets().edit(kept));
         }},
        {"minimal", [&] { return ran(core.dock().switchToMinimal()); }},
        {"normal", [&] { return ran(core.dock().switchToNormal()); }},
    };
    setCommandTimeLimit(std::chrono::milliseconds(800));
    int faults = 0;
    for (const char* tool : {"defaults", "plutil", "killall"}) {
        for (const auto& mode : modes) {
            for (const Operation& op : operations) {
                // A backup to keep, from the real tools.
                ASSERT_TRUE(bash("defaults export com.apple.dock " + shellQuote(backup)).ok());
                std::optional<test::ToolShim> broken;
                broken.emplace(QString::fromLatin1(tool), QString::fromLatin1(mode.body));
                const std::string what = std::string(tool) + " " + mode.name + " during " + op.name;
                await(op.run(), std::chrono::seconds(60));
                ++faults;
                broken.reset();
                EXPECT_FALSE(core.gate().busy()) << what;
                const QList<Preset> listed = indexNow();
                EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const Preset& p) {
                    return p.id() == kept.id();
                })) << what;
                EXPECT_TRUE(bash("plutil -lint " + shellQuote(kept.plist()) + " >/dev/null").ok()) << what;
                EXPECT_TRUE(QFileInfo(backup).size() > 0) << what;
                // Whatever the switch left behind, the next case starts from a Dock in Normal mode.
                (void)bash("pkill -CONT -x Dock; defaults delete com.apple.dock static-only 2>/dev/null; true");
                core.dock().setMode(Mode::normal);
            }
        }
    }
    setCommandTimeLimit(kCommandTimeLimit);
    std::printf("failing tools: %d operations run with a tool that failed, died or hung; busy left on: 0; "
                "presets lost: 0\n",
                faults);
    EXPECT_NE(readAll(kept.plist()), QByteArray()) << "the preset's file is still there";
}

TEST(Faults, AFullDiskFailsClearlyAndKeepsWhatWasThere)
{
    DockSimHome home;
    test::ScopedPreferences prefs;
    test::ScriptedDialogs dialogs;
    AppCore core;
    core.setDialogs(&dialogs);
    dialogs.names = {QString("Before")};
    await(core.presets().save());
    ASSERT_EQ(core.presets().presets().size(), 1);
    const Preset before = core.presets().presets().front();
    const QByteArray index = readAll(presetIndexFile());
    const QByteArray file = readAll(before.plist());
    const QString backup = home.file("dock_settings_backup.plist");
    ASSERT_TRUE(
        bash("defaults write com.apple.dock tilesize -int 40 && defaults export com.apple.dock " + shellQuote(backup))
            .ok());
    const QByteArray backupBytes = readAll(backup);
    ASSERT_TRUE(bash("defaults write com.apple.dock tilesize -int 60").ok()); // the Dock moved on since

    // No file may grow past what the index is now; a write past it fails instead of killing the writer.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = rlim_t(index.size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    struct Step {
        const char* what;
        std::function<QCoro::Task<Outcome>()> run;
        const char* toast; // the failure it reports; none: it goes ahead
    };
    const Step steps[] = {
        {"save",
         [&] {
             dialogs.names = {QString("During")};
             return core.presets().save();
         },
         "Export failed"},
        {"edit",
         [&] {
             dialogs.edits = {[](EditPresetModel& m) {
                 m.setName("A much longer name than the index has room for");
                 return true;
             }};
             return core.presets().edit(before);
         },
         "Update failed"},
        {"delete",
         [&] {
             dialogs.confirmAnswers = {true};
             return core.presets().remove(before);
         },
         nullptr},
    };
    int faults = 0;
    for (const Step& step : steps) {
        const Outcome o = await(step.run());
        ++faults;
        if (step.toast) {
            EXPECT_EQ(o.message, step.toast) << step.what;
        }
        EXPECT_TRUE(o.failed() || !step.toast) << step.what;
        EXPECT_FALSE(core.gate().busy()) << step.what;
        if (step.toast) {
            EXPECT_EQ(readAll(presetIndexFile()), index) << step.what;
            EXPECT_EQ(readAll(before.plist()), file) << step.what;
        }
    }
    // The mode backup: a switch to Minimal that cannot write a new one stops before the Dock is touched,
    // and the old backup stays whole.
    const Outcome switched = await(core.dock().switchToMinimal());
    ++faults;
    EXPECT_EQ(switched.message, "Switch failed");
    EXPECT_TRUE(switched.failed());
    EXPECT_FALSE(core.gate().busy());
    EXPECT_EQ(core.dock().mode(), Mode::normal);
    EXPECT_EQ(readAll(backup), backupBytes);
    EXPECT_FALSE(home.read("static-only").has_value());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // A delete writes a smaller index: the full disk does not stand in its way.
    EXPECT_TRUE(indexNow().isEmpty());
    std::printf("full disk: %d operations met it, presets lost: 0, backups lost: 0\n", faults);
}

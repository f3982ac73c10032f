// The Dock operations against the Dock stand-in, each in a HOME of its own.
#include "app/core/appcore.h"
#include "app/dock/dockcommands.h"
#include "app/dock/itemedits.h"
#include "app/history/journal.h"
#include "app/runner/log.h"
#include "app/runner/runner.h"
#include "host/preferences.h"
#include "host/testable/benchwork.h"
#include "tests/support/docksimhome.h"
#include "tests/support/scripteddialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using baylo::ActivityLog;
using baylo::AppCore;
using baylo::test::DockSimHome;

// The Dock, the preference store and the dialogs an operation meets in the program.
struct DockRig {
    DockSimHome home;
    std::shared_ptr<baylo::engine::KeyValuePreferences> previous = baylo::engine::Services::instance().preferences();
    baylo::test::ScriptedDialogs dialogs;
    AppCore core;

    DockRig()
    {
        baylo::engine::Services::instance().setPreferences(std::make_shared<baylo::host::SettingsPreferences>());
        core.setDialogs(&dialogs);
    }
    ~DockRig() { baylo::engine::Services::instance().setPreferences(previous); }
};

// One Dock for the whole program: starting one takes longer than most of what is measured. It goes
// before the application does.
DockRig& rig()
{
    static std::unique_ptr<DockRig> rig;
    if (!rig) {
        rig = std::make_unique<DockRig>();
        qAddPostRoutine([] { rig.reset(); });
    }
    return *rig;
}

// When each log line of an operation was written, so that its fixed waits can be taken out.
class LogClock {
public:
    LogClock()
    {
        m_timer.start();
        m_connection = QObject::connect(ActivityLog::notifier(), &baylo::LogSignals::changed, [this] {
            if (!ActivityLog::lines().isEmpty())
                m_lines.push_back({m_timer.nsecsElapsed(), ActivityLog::lines().last()});
        });
    }
    ~LogClock() { QObject::disconnect(m_connection); }
    LogClock(const LogClock&) = delete;
    LogClock& operator=(const LogClock&) = delete;

    [[nodiscard]] qint64 now() const { return m_timer.nsecsElapsed(); }

    // The time of the first line after `after` that holds `text`, if any.
    [[nodiscard]] std::optional<qint64> at(const QString& text, qint64 after = 0) const
    {
        for (const auto& [ns, line] : m_lines)
            if (ns >= after && line.contains(text))
                return ns;
        return std::nullopt;
    }

    // From the line with `from` to the next line with `to`; 0 when either is missing.
    [[nodiscard]] qint64 span(const QString& from, const QString& to) const
    {
        const auto start = at(from);
        const auto end = start ? at(to, *start) : std::nullopt;
        return end ? *end - *start : 0;
    }

private:
    QElapsedTimer m_timer;
    std::vector<std::pair<qint64, QString>> m_lines;
    QMetaObject::Connection m_connection;
};

// Stops the benchmark with the operation's log, which says what went wrong.
void fail(benchmark::State& state, const char* why)
{
    for (const QString& line : ActivityLog::lines())
        std::fprintf(stderr, "%s\n", qPrintable(line));
    state.SkipWithError(why);
}

void BM_sync(benchmark::State& state)
{
    DockRig& rig = ::rig();
    for (auto _ : state) {
        auto sync = rig.core.dock().sync();
        QCoro::waitFor(std::move(sync));
    }
}
BENCHMARK(BM_sync)->UseRealTime()->Unit(benchmark::kMillisecond);

// The sync's reads without the export the newer settings come from: the sixteen at once, then the app count. What
// a sync cost before it read them, to weigh that export against.
void BM_syncSixteen(benchmark::State& state)
{
    rig();
    for (auto _ : state)
        QCoro::waitFor(baylo::host::readSixteenAtOnce());
}
BENCHMARK(BM_syncSixteen)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_syncSerial(benchmark::State& state)
{
    rig();
    for (auto _ : state)
        QCoro::waitFor(baylo::host::readDockSerially());
}
BENCHMARK(BM_syncSerial)->UseRealTime()->Unit(benchmark::kMillisecond);

// The sync's lines in one bash, one after another: what a shell script reading the same settings costs.
QString syncScript()
{
    QStringList lines;
    for (const baylo::SyncRead& read : baylo::syncReads())
        lines << read.command;
    lines << baylo::launchTileCountCommand();
    return lines.join(QLatin1Char('\n'));
}

// Runs a program to its end, output thrown away; false when it did not end well.
bool runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    return p.waitForFinished(30'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// `baylo status` from a terminal: the program's start, the sync and the printout.
void BM_statusCommand(benchmark::State& state)
{
    rig();
    const QString program = QStringLiteral(BAYLO_PROGRAM);
    for (auto _ : state) {
        if (!runToEnd(program, {QStringLiteral("status")}))
            state.SkipWithError("baylo status failed");
    }
}
BENCHMARK(BM_statusCommand)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_statusScript(benchmark::State& state)
{
    rig();
    const QString script = syncScript();
    for (auto _ : state) {
        if (!runToEnd(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script}))
            state.SkipWithError("the script failed");
    }
}
BENCHMARK(BM_statusScript)->UseRealTime()->Unit(benchmark::kMillisecond);

// One setting write as the slider makes it, with (1) and without (0) the snapshot that goes before it.
void BM_writeSetting(benchmark::State& state)
{
    DockRig& rig = ::rig();
    const bool snapshots = state.range(0) == 1;
    if (!baylo::setUndoHistoryEnabled(snapshots)) {
        state.SkipWithError("the preference store did not keep the switch");
        return;
    }
    double size = 40;
    for (auto _ : state) {
        size = size == 40 ? 41 : 40;
        const qint64 dock = rig.home.dockPid();
        auto write = rig.core.dock().writeSetting(baylo::dockKey(baylo::DockSetting::size), size);
        if (!QCoro::waitFor(std::move(write)).ok())
            state.SkipWithError("the Dock did not take the write");
        // Untimed: the next write's `killall Dock` needs the restarted Dock.
        state.PauseTiming();
        rig.home.waitForNewDock(dock);
        state.ResumeTiming();
    }
    (void)baylo::setUndoHistoryEnabled(true);
}
BENCHMARK(BM_writeSetting)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reports the operation's own time: the total less its waits. The counters keep both.
void setActiveTime(benchmark::State& state, qint64 totalNs, qint64 waitNs)
{
    state.SetIterationTime(double(totalNs - waitNs) / 1e9);
    state.counters["total_ms"] = double(totalNs) / 1e6;
    state.counters["waits_ms"] = double(waitNs) / 1e6;
}

void BM_toNrm(benchmark::State& state)
{
    DockRig& rig = ::rig();
    for (auto _ : state) {
        auto toMin = rig.core.dock().switchToMinimal();
        QCoro::waitFor(std::move(toMin));
        if (rig.home.waitForDock() == 0)
            fail(state, "the Dock did not come back after Minimal");

        LogClock clock;
        const qint64 start = clock.now();
        auto toNrm = rig.core.dock().switchToNormal();
        QCoro::waitFor(std::move(toNrm));
        const qint64 total = clock.now() - start;

        // Waiting for the Dock to come back, the settling pause before the check, and the second pause
        // after a forced removal.
        qint64 waits = clock.span(QStringLiteral("CMD[dock-up]"), QStringLiteral("OUT[dock-up]")) +
                       clock.span(QStringLiteral("OUT[dock-up]"), QStringLiteral("CMD[vfy]")) +
                       clock.span(QStringLiteral("OUT[frc]"), QStringLiteral("✅ NORMAL"));
        if (!clock.at(QStringLiteral("✅ NORMAL")))
            fail(state, "the switch to Normal did not finish");
        setActiveTime(state, total, waits);
    }
}
BENCHMARK(BM_toNrm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_loadPreset(benchmark::State& state)
{
    DockRig& rig = ::rig();
    if (rig.core.presets().presets().isEmpty()) {
        rig.dialogs.names = {QStringLiteral("Bench")};
        auto save = rig.core.presets().save();
        QCoro::waitFor(std::move(save));
    }
    if (rig.core.presets().presets().isEmpty()) {
        fail(state, "the preset was not saved");
        return;
    }
    const baylo::Preset preset = rig.core.presets().presets().first();

    for (auto _ : state) {
        rig.dialogs.confirmAnswers = {true};
        LogClock clock;
        const qint64 start = clock.now();
        auto load = rig.core.presets().load(preset);
        QCoro::waitFor(std::move(load));
        const qint64 total = clock.now() - start;

        // Waiting for the Dock to come back, then the settling pause, counted up to where the restore time is
        // stamped: the end of the backup copy.
        qint64 waits = clock.span(QStringLiteral("CMD[p-dock-up]"), QStringLiteral("OUT[p-dock-up]")) +
                       clock.span(QStringLiteral("OUT[p-dock-up]"), QStringLiteral("OUT[p-bk]"));
        if (!clock.at(QStringLiteral("✅ Loaded")))
            fail(state, "the preset did not load");
        setActiveTime(state, total, waits);
    }
}
BENCHMARK(BM_loadPreset)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// An item change as `baylo items …` makes it: export, edit, the undo snapshot, the import with the Dock stopped
// and the wait for the new Dock. Add alternates with the removal of what it added, move between the ends.
void BM_itemsChange(benchmark::State& state)
{
    DockRig& rig = ::rig();
    baylo::NewItem bench;
    bench.kind = baylo::ItemKind::app;
    bench.label = QStringLiteral("Bench");
    bench.path = QStringLiteral("/Applications/Bench.app");
    const bool move = state.range(0) == 1;
    bool there = false;
    for (auto _ : state) {
        baylo::ItemEdit edit;
        if (move)
            edit = baylo::moveItem({QStringLiteral("Mail"), 0, {}}, {},
                                   {there ? baylo::ItemPlace::Kind::end : baylo::ItemPlace::Kind::beginning, 0, {}});
        else
            edit = there ? baylo::removeItem({bench.label, 0, {}}) : baylo::addItem(bench, {}, {});
        there = !there;
        auto change = rig.core.items().change(QStringLiteral("bench"), edit);
        if (!QCoro::waitFor(std::move(change)).ok())
            fail(state, "the Dock did not take the change");
    }
}
BENCHMARK(BM_itemsChange)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same change by hand: one export, one import with the Dock stopped, and the same wait for the new Dock.
void BM_itemsChangeBare(benchmark::State& state)
{
    DockRig& rig = ::rig();
    const QString file = rig.home.path() + QStringLiteral("/bare.plist");
    // The import's line ends its shell with the import's status: in a subshell, so that the wait follows it.
    const QString line = baylo::exportSettingsCommand(file) + QStringLiteral(" && (") +
                         baylo::restoreSnapshotCommand(file) + QStringLiteral("); ") + baylo::waitForDockCommand();
    for (auto _ : state)
        if (!runToEnd(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), line}))
            fail(state, "the bare change failed");
}
BENCHMARK(BM_itemsChangeBare)->UseRealTime()->Unit(benchmark::kMillisecond);

// `items list`'s read: the export and its parse, against the export alone from a shell.
void BM_itemsRead(benchmark::State& state)
{
    DockRig& rig = ::rig();
    for (auto _ : state) {
        auto read = rig.core.items().read();
        if (!QCoro::waitFor(std::move(read)).ok)
            fail(state, "the items could not be read");
    }
}
BENCHMARK(BM_itemsRead)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_itemsExportBare(benchmark::State& state)
{
    rig();
    for (auto _ : state)
        if (!runToEnd(QStringLiteral("/bin/bash"),
                      {QStringLiteral("-c"), baylo::exportDomainCommand() + QStringLiteral(" > /dev/null")}))
            fail(state, "the export failed");
}
BENCHMARK(BM_itemsExportBare)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Times start-up milestones, an idle stretch or three pieces of sync work from inside the running
 * program, prints the figures and ends the event loop. The window's signals drive a chain of
 * flags: content ready, synchronised, swapped. Handlers that may run on the render thread touch
 * atomics and hand the rest to the main thread, where the plain bools live. Each milestone there
 * ends in checkSettled(), which lets one call through and starts the mode's measurement. watch()
 * has to come before markStarted(): with no window known, checkSettled() finds no frame to wait
 * for.
 */
#include "host/testable/benchprobe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace baylo::host {

namespace {

qint64 wallClockUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Whole microseconds, the rest dropped: 2 s and 1,500,999 ns give 2,001,500.
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Widened before the multiplication, so the product is 64-bit whatever the width of tv_sec: 3 s
// and 250 µs give 3,000,250.
qint64 us(const timeval& t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; }

// RUSAGE_SELF adds up the process's threads and leaves its children out, so a command started
// meanwhile does not count as idle CPU beyond the cost of starting it.
qint64 cpuUs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// User and system CPU time, in milliseconds, of this program and of the children it has waited for.
struct CpuTimes {
    double selfUser = 0;
    double selfSystem = 0;
    double childUser = 0;
    double childSystem = 0;

    // A child's time enters the totals once it has been waited for, so a snapshot taken earlier
    // misses what that child used.
    static CpuTimes now()
    {
        rusage self{};
        rusage children{};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        return {double(us(self.ru_utime)) / 1e3, double(us(self.ru_stime)) / 1e3, double(us(children.ru_utime)) / 1e3,
                double(us(children.ru_stime)) / 1e3};
    }
    CpuTimes operator-(const CpuTimes& o) const
    {
        return {selfUser - o.selfUser, selfSystem - o.selfSystem, childUser - o.childUser, childSystem - o.childSystem};
    }
};

// Unset, not a number and negative all give the fallback. Zero is accepted, so
// BAYLO_BENCH_GRACE_MS=0 means no grace period.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

// Takes a copy because it sorts: {4, 1, 3} gives 3, and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    // Without this, `mid - 1` would wrap around on an empty list.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

std::unique_ptr<BenchProbe> BenchProbe::fromEnvironment()
{
    const QByteArray mode = qgetenv("BAYLO_BENCH");
    if (mode == "first-frame")
        return std::make_unique<BenchProbe>(Mode::firstFrame);
    if (mode == "settled")
        return std::make_unique<BenchProbe>(Mode::settled);
    if (mode == "idle")
        return std::make_unique<BenchProbe>(Mode::idle);
    if (mode == "presets")
        return std::make_unique<BenchProbe>(Mode::presets);
    if (mode == "sync")
        return std::make_unique<BenchProbe>(Mode::sync);
    // An unknown mode is reported but still gives null, so the program then runs as without a
    // probe.
    if (!mode.isEmpty())
        std::fprintf(stderr, "BAYLO_BENCH: unknown mode \"%s\" (first-frame, settled, idle, presets, sync)\n",
                     mode.constData());
    return nullptr;
}

BenchProbe::BenchProbe(Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
{
}

void BenchProbe::watch(QQuickWindow* window)
{
    m_window = window;
    if (auto* view = qobject_cast<QQuickView*>(window)) {
        const auto check = [this, view] {
            if (view->status() == QQuickView::Ready && view->rootObject())
                m_contentReady = true;
        };
        connect(view, &QQuickView::statusChanged, this, check);
        // The view may have finished loading before this call, and then no statusChanged would
        // follow.
        check();
    } else {
        m_contentReady = true;
    }
    // Direct: with the threaded render loop these come from the render thread, and the time that
    // counts is the swap itself. The main thread is blocked while the scene synchronises, so a frame
    // synchronised after the content was ready shows it.
    connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this] {
            if (m_contentReady)
                m_syncedWithContent = true;
            if (m_rowsReady)
                m_syncedWithRows = true;
        },
        Qt::DirectConnection);
    // Walking the item tree at each frame costs CPU, so the other modes do without it.
    if (m_mode == Mode::presets)
        connect(window, &QQuickWindow::afterAnimating, this, &BenchProbe::onAfterAnimating);
    connect(window, &QQuickWindow::frameSwapped, this, &BenchProbe::onFrameSwapped, Qt::DirectConnection);
}

void BenchProbe::markStarted()
{
    // Callers may report each later sync too; the first one counts.
    if (m_started)
        return;
    m_started = true;
    checkSettled();
}

void BenchProbe::setSyncWork(Work sync, Work serial, Work sixteen)
{
    m_sync = std::move(sync);
    m_serial = std::move(serial);
    m_sixteen = std::move(sixteen);
}

namespace {

// Searches depth first and skips whatever lies under an invisible item. Visible here means the
// item's own state: a row scrolled out of sight still counts.
bool showsPresetRow(const QQuickItem* item)
{
    if (!item->isVisible())
        return false;
    if (item->objectName().startsWith(QLatin1String("presetRow_")))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), showsPresetRow);
}

} // namespace

// On the main thread before each frame is synchronised: a row found here is in that frame.
void BenchProbe::onAfterAnimating()
{
    if (m_rowsReady || !m_window)
        return;
    if (showsPresetRow(m_window->contentItem()))
        m_rowsReady = true;
}

void BenchProbe::onFrameSwapped()
{
    // The order of the two tests matters: exchange() runs only once a synchronised frame held a
    // row, so earlier swaps do not use up the one-time flag.
    if (m_syncedWithRows && !m_rowsSwapSeen.exchange(true)) {
        const qint64 at = wallClockUs();
        QMetaObject::invokeMethod(this, [this, at] {
            char line[64];
            std::snprintf(line, sizeof line, "bench rows-us %lld", static_cast<long long>(at));
            report(line);
            m_rowsShown = true;
            checkSettled();
        });
    }
    if (!m_syncedWithContent || m_swapSeen.exchange(true))
        return;
    // Read before the hop to the main thread, so time spent in its event queue is not part of the
    // figure.
    const qint64 at = wallClockUs();
    QMetaObject::invokeMethod(this, [this, at] {
        m_framed = true;
        // This mode ends here without waiting for markStarted().
        if (m_mode == Mode::firstFrame) {
            char line[64];
            std::snprintf(line, sizeof line, "bench first-frame-us %lld", static_cast<long long>(at));
            report(line);
            QCoreApplication::exit(0);
            return;
        }
        checkSettled();
    });
}

// Called after each milestone in whatever order they come. It returns until the last one the mode
// needs is there, and m_settled then keeps later calls from starting a second measurement.
void BenchProbe::checkSettled()
{
    if (m_settled || m_mode == Mode::firstFrame || !m_started)
        return;
    if (m_mode == Mode::presets && !m_rowsShown)
        return;
    // A window that is not on screen has no frame to wait for.
    if (m_window && m_window->isVisible() && !m_framed)
        return;
    m_settled = true;
    if (m_mode == Mode::settled) {
        char line[64];
        std::snprintf(line, sizeof line, "bench settled-us %lld", static_cast<long long>(wallClockUs()));
        report(line);
        QCoreApplication::exit(0);
        return;
    }
    if (m_mode == Mode::sync) {
        QTimer::singleShot(envInt("BAYLO_BENCH_GRACE_MS", 1000), this, [this] { measureSync(); });
        return;
    }
    // Both idle and presets arrive here; presets has printed its rows line by now.
    QTimer::singleShot(envInt("BAYLO_BENCH_GRACE_MS", 2500), this, &BenchProbe::measureIdle);
}

// Takes the CPU total, waits on a timer and prints the difference. The line names the seconds
// asked for, not the span measured.
void BenchProbe::measureIdle()
{
    const int seconds = envInt("BAYLO_BENCH_SECONDS", 60);
    const qint64 before = cpuUs();
    QTimer::singleShot(seconds * 1000, this, [before, seconds] {
        const qint64 used = cpuUs() - before;
        char line[96];
        std::snprintf(line, sizeof line, "bench idle-cpu-us %lld seconds %d", static_cast<long long>(used), seconds);
        report(line);
        QCoreApplication::exit(0);
    });
}

QCoro::Task<> BenchProbe::measureSync()
{
    if (!m_sync || !m_serial || !m_sixteen) {
        std::fprintf(stderr, "BAYLO_BENCH=sync: this program has no sync to time\n");
        QCoreApplication::exit(1);
        co_return;
    }
    // Zero passes envInt() but would leave no rounds to take a median of.
    const int runs = std::max(1, envInt("BAYLO_BENCH_RUNS", 15));
    // The three works in one table: the sync, its lines one after another, the sixteen reads alone.
    const Work* works[] = {&m_sync, &m_serial, &m_sixteen};
    std::vector<double> ms[3];
    // Where the time goes: each work's CPU, split by who spent it.
    std::vector<CpuTimes> cpu[3];
    QElapsedTimer clock;
    // In turns, each going first in its round, so that a slower stretch of the machine falls on all of them.
    for (int i = 0; i < runs; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Round 0 runs works 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
            const int w = (i + j) % 3;
            const CpuTimes before = CpuTimes::now();
            clock.start();
            auto work = (*works[w])();
            const bool ran = co_await work;
            // One failed work ends the benchmark with status 1 and no medians, even after good
            // rounds.
            if (!ran) {
                std::fprintf(stderr, "BAYLO_BENCH=sync: the work could not run\n");
                QCoreApplication::exit(1);
                co_return;
            }
            // The clock is read before the second CPU snapshot, as it was started after the first,
            // so neither snapshot is timed.
            ms[w].push_back(double(clock.nsecsElapsed()) / 1e6);
            cpu[w].push_back(CpuTimes::now() - before);
        }
    }
    char line[160];
    std::snprintf(line, sizeof line, "bench sync-ms %.2f serial-ms %.2f sixteen-ms %.2f runs %d", median(ms[0]),
                  median(ms[1]), median(ms[2]), runs);
    report(line);
    const auto cpuLine = [](const char* name, const std::vector<CpuTimes>& rounds) {
        // Each part gets its own median, so the four figures may come from different rounds and
        // need not add up to one of them.
        const auto of = [&rounds](double CpuTimes::*part) {
            std::vector<double> values;
            for (const CpuTimes& t : rounds)
                values.push_back(t.*part);
            return median(values);
        };
        std::fprintf(stderr, "bench %s-cpu-ms self user %.1f system %.1f children user %.1f system %.1f\n", name,
                     of(&CpuTimes::selfUser), of(&CpuTimes::selfSystem), of(&CpuTimes::childUser),
                     of(&CpuTimes::childSystem));
    };
    cpuLine("sync", cpu[0]);
    cpuLine("serial", cpu[1]);
    cpuLine("sixteen", cpu[2]);
    QCoreApplication::exit(0);
}

void BenchProbe::report(const char* line)
{
    std::printf("%s\n", line);
    // Output to a pipe is buffered in blocks; flushing lets the caller read the line while the
    // program still runs.
    std::fflush(stdout);
}

} // namespace baylo::host

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QQuickWindow;

namespace baylo::host {

// Measuring hooks for the benchmarks, switched on by BAYLO_BENCH; without it nothing is created and
// the program runs as always. Each mode prints one line on standard output and ends the program:
//   first-frame  "bench first-frame-us T" when the first frame with the window's content has been swapped
//   settled      "bench settled-us T" once start-up work is done and, if the window is on screen, drawn
//   idle         once settled, waits BAYLO_BENCH_GRACE_MS (default 2500), then prints
//                "bench idle-cpu-us C seconds S": the CPU time of every thread over BAYLO_BENCH_SECONDS
//                (default 60) seconds
//   presets      prints "bench rows-us T" when the first frame that shows a preset row has been swapped,
//                then goes on as idle: the CPU while the list is shown
//   sync         once settled, waits BAYLO_BENCH_GRACE_MS (default 1000), then times BAYLO_BENCH_RUNS
//                (default 15) rounds of the three works set by setSyncWork, in turns, and prints
//                "bench sync-ms S serial-ms R sixteen-ms X runs N": the median of each in milliseconds; on
//                standard error, one line for each with the median CPU time of the program and of its children
// T is the wall clock in microseconds since the epoch, so that the caller can subtract its launch time.
class BenchProbe : public QObject {
    Q_OBJECT
public:
    enum class Mode { firstFrame, settled, idle, presets, sync };
    using Work = std::function<QCoro::Task<bool>()>; // false: nothing to time

    // Null unless BAYLO_BENCH names a mode.
    [[nodiscard]] static std::unique_ptr<BenchProbe> fromEnvironment();

    explicit BenchProbe(Mode mode, QObject* parent = nullptr);

    // The window whose first frame counts.
    void watch(QQuickWindow* window);
    // The program's own start-up work is finished.
    void markStarted();
    // What the sync mode times: the sync, the same command lines one after another, and the sync's reads as they
    // were before the newer settings. Measured inside the program itself, since what a child process costs to
    // start grows with the parent's memory.
    void setSyncWork(Work sync, Work serial, Work sixteen);

private:
    void onFrameSwapped();
    void onAfterAnimating();
    void checkSettled();
    void measureIdle();
    QCoro::Task<> measureSync();
    static void report(const char* line);

    Mode m_mode;
    QPointer<QQuickWindow> m_window;
    Work m_sync;
    Work m_serial;
    Work m_sixteen;
    // A frame counts once the window's content exists: a view may show an empty frame before its root
    // is loaded. Set here, read on the render thread while it synchronises with this one.
    std::atomic_bool m_contentReady = false;
    std::atomic_bool m_syncedWithContent = false; // set on the render thread
    std::atomic_bool m_swapSeen = false;          // set on the render thread
    // The same for the presets mode: a row exists on the main thread, then a frame took it in.
    std::atomic_bool m_rowsReady = false;
    std::atomic_bool m_syncedWithRows = false; // set on the render thread
    std::atomic_bool m_rowsSwapSeen = false;   // set on the render thread
    bool m_rowsShown = false;
    bool m_framed = false;
    bool m_started = false;
    bool m_settled = false;
};

} // namespace baylo::host

/*
 * Times startup or idle CPU use in the mode named by BAYLO_BENCH, prints each figure as a line on
 * stdout and ends the program with exit code 0. The window's frame signals pass a chain of flags:
 * content ready, synchronised with it, then swapped. The swap handler can run on the render
 * thread, so it takes the time there and posts the rest to the probe's thread. Startup and the
 * first frame may finish in either order, since each calls checkSettled, which goes on only when
 * both are in.
 */
#include "host/benchprobe.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace baylo::host {

namespace {

// Microseconds since the Unix epoch, not since launch, so the figure can be compared with a time
// taken in another process. 5 s and 1500 ns give 5000001.
qint64 wallClockUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// User plus system time of all the process's threads, the render thread included; measureIdle uses
// the difference of two readings.
qint64 cpuUs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// Unset, unreadable and negative values give the fallback; 0 is accepted.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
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
    if (!mode.isEmpty())
        std::fprintf(stderr, "BAYLO_BENCH: unknown mode \"%s\" (first-frame, settled, idle, presets)\n",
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
        // The view may have loaded before the connection was made, and then no further
        // statusChanged would come.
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
    if (m_mode == Mode::presets)
        connect(window, &QQuickWindow::afterAnimating, this, &BenchProbe::onAfterAnimating);
    connect(window, &QQuickWindow::frameSwapped, this, &BenchProbe::onFrameSwapped, Qt::DirectConnection);
}

void BenchProbe::markStarted()
{
    if (m_started)
        return;
    m_started = true;
    checkSettled();
}

namespace {

// Searches depth first. A hidden item ends the search of its whole branch, so a row under a hidden
// parent does not count.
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
    // The exchange lets one swap through, so the rows are reported once however many frames
    // follow.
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
    // Taken before the call is queued, so a busy main thread does not add to the figure.
    const qint64 at = wallClockUs();
    QMetaObject::invokeMethod(this, [this, at] {
        m_framed = true;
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

void BenchProbe::checkSettled()
{
    // First-frame mode ends in onFrameSwapped and never settles. The m_settled flag keeps later
    // calls from starting a second measurement.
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
    // The pause keeps work left over from startup out of the idle figure; idle and presets modes
    // both come here.
    QTimer::singleShot(envInt("BAYLO_BENCH_GRACE_MS", 2500), this, &BenchProbe::measureIdle);
}

void BenchProbe::measureIdle()
{
    const int seconds = envInt("BAYLO_BENCH_SECONDS", 60);
    const qint64 before = cpuUs();
    // The count is in seconds and the timer in milliseconds: the default 60 waits 60000. The line
    // prints the CPU time of the whole span, not a rate.
    QTimer::singleShot(seconds * 1000, this, [before, seconds] {
        const qint64 used = cpuUs() - before;
        char line[96];
        std::snprintf(line, sizeof line, "bench idle-cpu-us %lld seconds %d", static_cast<long long>(used), seconds);
        report(line);
        QCoreApplication::exit(0);
    });
}

void BenchProbe::report(const char* line)
{
    std::printf("%s\n", line);
    // Stdout is block-buffered when it goes to a pipe; flushing lets a reader have the line at
    // once.
    std::fflush(stdout);
}

} // namespace baylo::host

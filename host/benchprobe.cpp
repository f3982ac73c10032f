#include "host/benchprobe.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace baylo::host {

namespace {

qint64 wallClockUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

qint64 cpuUs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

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
    if (!mode.isEmpty())
        std::fprintf(stderr, "BAYLO_BENCH: unknown mode \"%s\" (first-frame, settled, idle)\n", mode.constData());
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
    // Direct: with the threaded render loop the signal comes from the render thread, and the time
    // that counts is the swap itself.
    connect(window, &QQuickWindow::frameSwapped, this, &BenchProbe::onFrameSwapped, Qt::DirectConnection);
}

void BenchProbe::markStarted()
{
    if (m_started)
        return;
    m_started = true;
    checkSettled();
}

void BenchProbe::onFrameSwapped()
{
    if (m_swapSeen.exchange(true))
        return;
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
    if (m_settled || m_mode == Mode::firstFrame || !m_started)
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
    QTimer::singleShot(envInt("BAYLO_BENCH_GRACE_MS", 2500), this, &BenchProbe::measureIdle);
}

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

void BenchProbe::report(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace baylo::host

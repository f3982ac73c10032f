#include "app/dock/dockcontroller.h"
#include "app/runner/log.h"
#include "app/screens/entry.h"
#include "host/launcher.h"
#include "host/mainhostwindow.h"
#include "host/testable/benchprobe.h"
#include "host/testable/benchwork.h"
#include "host/testable/selftest.h"
#include "host/testable/testhooks.h"
#include "host/window.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace baylo::host {

namespace {

int selfTest()
{
    const QList<QUrl> documents = appQmlDocuments();
    if (documents.isEmpty()) {
        std::fprintf(stderr, "self-test: the app library has no QML documents\n");
        return 1;
    }
    const int failed = loadQmlDocuments(documents);
    std::printf("self-test: %lld documents, %d failed\n", static_cast<long long>(documents.size()), failed);
    return failed == 0 ? 0 : 1;
}

// Start-up's Dock work ends with the first sync's summary line. A summary that the log file brought
// back from an earlier run comes before any sync header of this one and does not count.
void markStartedAfterFirstSync(BenchProbe& probe)
{
    QObject::connect(ActivityLog::notifier(), &LogSignals::changed, &probe, [&probe, synced = false]() mutable {
        const QStringList& lines = ActivityLog::lines();
        if (lines.isEmpty())
            return;
        if (lines.last().contains(QStringLiteral("════ SYNC ════")))
            synced = true;
        else if (synced && lines.last().contains(QLatin1String("]   mode:")))
            probe.markStarted();
    });
}

// One sync of the state the window shows, as the program runs it.
QCoro::Task<bool> syncWindowState(const MainHostWindow& window)
{
    DockController* dock = findDock(window);
    if (!dock)
        co_return false;
    auto sync = dock->sync();
    co_await sync;
    co_return true;
}

QCoro::Task<bool> readDockSeriallyForBench()
{
    auto reads = readDockSerially();
    co_await reads;
    co_return true;
}

QCoro::Task<bool> readSixteenForBench()
{
    auto reads = readSixteenAtOnce();
    co_await reads;
    co_return true;
}

// `--self-test` loads every QML document and ends; BAYLO_BENCH puts the bench probe on the window.
class TestExtras : public WindowExtras {
public:
    std::optional<int> beforeWindow() override
    {
        if (QCoreApplication::arguments().contains(QStringLiteral("--self-test")))
            return selfTest();
        return std::nullopt;
    }

    void windowCreated(MainHostWindow& window) override
    {
        m_probe = BenchProbe::fromEnvironment();
        if (!m_probe)
            return;
        m_probe->watch(&window);
        markStartedAfterFirstSync(*m_probe);
        m_probe->setSyncWork([&window] { return syncWindowState(window); }, [] { return readDockSeriallyForBench(); },
                             [] { return readSixteenForBench(); });
    }

    void finished() override { m_probe.reset(); }

private:
    std::unique_ptr<BenchProbe> m_probe;
};

} // namespace

} // namespace baylo::host

extern "C" BAYLO_WINDOW_EXPORT int baylo_window_main(int argc, char** argv)
{
    baylo::host::useLogFileFromEnvironment();
    baylo::host::TestExtras extras;
    return baylo::host::runWindow(argc, argv, &extras);
}

// The log pane built from scratch over a log of 400 entries and over one of 10: its rows are built
// only as they come into view, so the full log must not cost much more than a short one.
#include "app/runner/log.h"
#include "app/screens/models/homescreen.h"
#include "tests/support/temphome.h"

#include <QCoro/QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using baylo::ActivityLog;

// A log like a day's use: sections, commands with their outputs (some of several lines), counts,
// successes, warnings and failures.
void fillLog(int entries)
{
    ActivityLog::resetMemory();
    const QStringList kinds = {
        QStringLiteral("════ SYNC ════"),
        QStringLiteral("  CMD[sz]: defaults read com.apple.dock tilesize 2>/dev/null||echo '48'"),
        QStringLiteral("  OUT[sz]: exit=0 | \"48\" | err=\"—\""),
        QStringLiteral("  📊 [launch]=12"),
        QStringLiteral("  OUT[bk]: exit=0 | \"\"tile-type\" => \"file-tile\"\n\"tile-type\" => \"file-tile\"\n"
                       "\"tile-type\" => \"spacer-tile\"\" | err=\"—\""),
        QStringLiteral("  ✅ MINIMAL"),
        QStringLiteral("  ⚠️  plist empty — keeping existing backup"),
        QStringLiteral("  ❌ toNrm: the preference store could not save the mode"),
    };
    for (int i = 0; i < entries; ++i)
        QCoro::waitFor(ActivityLog::write(kinds.at(i % kinds.size())));
}

struct PaneRig {
    baylo::test::TempHome home;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QQmlComponent> pane;
    baylo::HomeScreen screen;

    PaneRig()
    {
        screen.pulseAnimation().setPaused(true);
        view = std::make_unique<QQuickView>();
        view->resize(368, 700); // the pane's place in the 400 × 860 window
        view->show();
        pane = std::make_unique<QQmlComponent>(view->engine(), QUrl(QStringLiteral("qrc:/Baylo/LogPane.qml")));
        if (pane->isError())
            qFatal("%s", qPrintable(pane->errorString()));
    }
};

PaneRig& rig()
{
    static std::unique_ptr<PaneRig> rig;
    if (!rig) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        rig = std::make_unique<PaneRig>();
        qAddPostRoutine([] { rig.reset(); });
    }
    return *rig;
}

// Creates the pane, draws it, lets it bring the newest line into view and draws that.
void BM_logPane(benchmark::State& state, int entries)
{
    PaneRig& r = rig();
    fillLog(entries);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QObject* made =
            r.pane->createWithInitialProperties({{QStringLiteral("screen"), QVariant::fromValue(&r.screen)}});
        auto* item = qobject_cast<QQuickItem*>(made);
        if (!item) {
            state.SkipWithError("the log pane could not be created");
            break;
        }
        item->setSize(QSizeF(368, 700));
        item->setParentItem(r.view->contentItem());
        benchmark::DoNotOptimize(r.view->grabWindow());
        QMetaObject::invokeMethod(item, "keepEndInView");
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(r.view->grabWindow());

        state.PauseTiming();
        // Rows built: the list makes only those in view (and its cache), whatever the log's length.
        if (auto* list = item->findChild<QQuickItem*>(QStringLiteral("logList")))
            state.counters["rows"] = double(list->property("contentItem").value<QQuickItem*>()->childItems().size());
        delete item;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_logPane, 400, 400)->Name("BM_logPane400")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_logPane, 10, 10)->Name("BM_logPane10")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

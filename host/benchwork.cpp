/*
 * Supplies a one-at-a-time run of the dock reads for timing, and a lookup of the HomeState behind
 * a window.
 */
#include "host/benchwork.h"

#include "app/dock/homestate.h"
#include "app/runner/runner.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace baylo::host {

QCoro::Task<> readDockSerially()
{
    for (const DockKey& k : dockKeys()) {
        const QString tag = QLatin1String(k.syncTag);
        const QString command = readCommand(k);
        auto read = runCommand(tag, command);
        // Waiting here keeps the next command from starting until this one has finished, so the
        // durations add up.
        co_await read;
    }
    auto count = countLaunchTiles();
    co_await count;
}

HomeState* findHomeState(const QQuickWindow& window)
{
    // The screens hang under the window's content item, whichever QObject parent QML gave them.
    if (auto* state = window.findChild<HomeState*>())
        return state;
    const QQuickItem* content = window.contentItem();
    if (!content)
        return nullptr;
    // Visual children need not be QObject children of the window, so each one's own object tree is
    // searched in turn.
    for (const QQuickItem* item : content->childItems())
        if (auto* state = item->findChild<HomeState*>())
            return state;
    return nullptr;
}

} // namespace baylo::host

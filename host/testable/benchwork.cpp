/*
 * Gives the benchmark two plain ways of reading the Dock to compare a sync with, and finds the
 * controller that runs the sync itself. Both readings take their command lines from syncReads()
 * and finish with the launch-tile count.
 */
#include "host/testable/benchwork.h"

#include "app/dock/dockkeys.h"
#include "app/runner/runner.h"
#include "app/screens/models/homescreen.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace baylo::host {

QCoro::Task<> readDockSerially()
{
    for (const SyncRead& line : syncReads()) {
        auto read = runCommand(line.tag, line.command);
        co_await read;
    }
    auto count = countLaunchTiles();
    co_await count;
}

QCoro::Task<> readSixteenAtOnce()
{
    const std::vector<SyncRead> lines = syncReads();
    std::vector<QCoro::Task<CommandResult>> reads;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < std::size_t(kKeyReadSettingCount))
            reads.push_back(runCommand(lines[i].tag, lines[i].command));
    }
    for (auto& read : reads)
        co_await read;
    auto count = countLaunchTiles();
    co_await count;
}

DockController* findDock(const QQuickWindow& window)
{
    // The screens hang under the window's content item, whichever QObject parent QML gave them.
    if (auto* screen = window.findChild<HomeScreen*>())
        return screen->dock();
    const QQuickItem* content = window.contentItem();
    if (!content)
        return nullptr;
    // Reached when the QObject tree has no screen: each top item's own tree is searched instead.
    for (const QQuickItem* item : content->childItems())
        if (auto* screen = item->findChild<HomeScreen*>())
            return screen->dock();
    return nullptr;
}

} // namespace baylo::host

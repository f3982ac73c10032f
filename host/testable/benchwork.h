#pragma once

#include <QCoro/QCoroTask>

class QQuickWindow;

namespace baylo {
class DockController;
}

namespace baylo::host {

// The sync's seventeen command lines one after another: the yardstick that the sync's parallel reads
// are measured against.
QCoro::Task<> readDockSerially();

// The Dock controller the window's screens draw from, or null while there is none.
[[nodiscard]] DockController* findDock(const QQuickWindow& window);

} // namespace baylo::host

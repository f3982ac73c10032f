#pragma once

#include <QCoro/QCoroTask>

class QQuickWindow;

namespace baylo {
class DockController;
}

namespace baylo::host {

// The sync's eighteen command lines one after another: the yardstick that the sync's parallel reads
// are measured against.
QCoro::Task<> readDockSerially();
// The sync's reads as they were before the newer settings: the sixteen at once, then the app count, without the one
// export the newer settings come from. What the sync cost before, to weigh that export against.
QCoro::Task<> readSixteenAtOnce();

// The Dock controller the window's screens draw from, or null while there is none.
[[nodiscard]] DockController* findDock(const QQuickWindow& window);

} // namespace baylo::host

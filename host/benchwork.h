#pragma once

#include <QCoro/QCoroTask>

class QQuickWindow;

namespace baylo {
class HomeState;
}

namespace baylo::host {

// The sync's seventeen command lines one after another: the yardstick that the sync's parallel reads
// are measured against.
QCoro::Task<> readDockSerially();

// The HomeState the window's screens drew from, or null while there is none.
[[nodiscard]] HomeState* findHomeState(const QQuickWindow& window);

} // namespace baylo::host

#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace baylo {

// A Baylo killed while a command line had the Dock stopped leaves it stopped: lets it run again, and logs
// a line when it did.
QCoro::Task<> resumeStoppedDock();

} // namespace baylo

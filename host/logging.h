#pragma once

#include <QLoggingCategory>

namespace baylo::host {

// Developer and system-log output of the program's platform side; never the activity log.
Q_DECLARE_LOGGING_CATEGORY(lcHost)

} // namespace baylo::host

#pragma once

#include <QLoggingCategory>

namespace baylo {

// Developer output of the screens (fonts, start of the UI); never the activity log.
Q_DECLARE_LOGGING_CATEGORY(lcScreens)

} // namespace baylo

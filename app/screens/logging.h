#pragma once

#include <QLoggingCategory>

namespace baylo {

// Developer output of the screens (fonts, start of the UI); never the activity log.
Q_DECLARE_LOGGING_CATEGORY(lcScreens)
// Developer output of the running rules: each decision, which the activity log shows only when a rule acts.
Q_DECLARE_LOGGING_CATEGORY(lcRules)

} // namespace baylo

#pragma once

#include <QString>

namespace baylo {

// A stored preset date for the list: "3/7/2024  09:05" in local time (day and month without a leading
// zero, full year, two spaces, hour and minute). A text that is no ISO 8601 date-time comes back unchanged.
[[nodiscard]] QString presetListDate(const QString& date);

// The line under a preset's name: "12 apps  ·  " and the date as presetListDate shows it.
[[nodiscard]] QString presetSubtitle(int appCount, const QString& date);

} // namespace baylo

#pragma once

#include <QString>

namespace baylo {

// The mode card's title and subtitle.
[[nodiscard]] QString modeCardTitle(bool busy, bool minimal);
[[nodiscard]] QString modeCardSubtitle(bool busy, bool heldByAnother, bool stabilizing, bool minimal);
// Whether a click on the tab of one mode starts a switch: only towards the other mode, and never
// while an operation runs or the Dock settles.
[[nodiscard]] bool modeTabReacts(bool tabMinimal, bool minimal, bool busy, bool stabilizing);

// Value texts of the settings sliders.
[[nodiscard]] QString sizeValueText(double px);
[[nodiscard]] QString speedValueText(double ahSpeed);
[[nodiscard]] QString delayValueText(double ahDelay);

} // namespace baylo

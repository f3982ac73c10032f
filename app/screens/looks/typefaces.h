#pragma once

#include <QString>

namespace baylo {

// The two families the screens draw with, as the font database knows them. Each registers its faces
// embedded at qrc:/Baylo/fonts/ on first use, so the log box's family costs nothing until the log is
// shown. A face that cannot be registered leaves its family to the platform's fallback rather than
// failing the screens.
[[nodiscard]] const QString& sansFamily(); // Inter: every text but the header's product name and the log box
[[nodiscard]] const QString& monoFamily(); // JetBrains Mono: the log box

} // namespace baylo

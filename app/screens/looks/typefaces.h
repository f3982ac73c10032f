#pragma once

#include <QString>

namespace baylo {

// The two families the screens draw with, as the font database knows them.
struct Typefaces {
    QString sans; // Inter: every text but the header's product name and the log box
    QString mono; // JetBrains Mono: the log box
};

// Registers the faces embedded at qrc:/Baylo/fonts/ on first use. A face that cannot be registered
// leaves its family to the platform's fallback rather than failing the screens.
[[nodiscard]] const Typefaces& typefaces();

} // namespace baylo

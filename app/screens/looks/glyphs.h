#pragma once

#include <QString>

namespace baylo {

// One icon on a 24 × 24 grid: outlines drawn with a round 2-unit pen, and filled shapes.
// Both are SVG path texts; either may be empty.
struct Glyph {
    QString stroke;
    QString fill;
};

// The icon with this name; an unknown name gives an empty glyph.
[[nodiscard]] Glyph glyph(const QString& name);

} // namespace baylo

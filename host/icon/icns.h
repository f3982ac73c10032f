#pragma once

#include <QByteArray>
#include <QString>

namespace baylo {

// An Apple icon file (.icns) drawn from an SVG: one PNG entry per size that Finder and the Dock ask
// for, 16 to 1024 pixels. Empty when the SVG cannot be read.
[[nodiscard]] QByteArray icnsFromSvg(const QString& svgPath);

} // namespace baylo

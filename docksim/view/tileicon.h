#pragma once

#include "docksim/view/viewstate.h"

#include <QIcon>
#include <QStringList>

class QPainter;
class QRectF;
class QRegion;

namespace docksim {

// Icon theme names to try for a tile, best first: the bundle identifier itself (the name many
// desktop apps install their icon under), its last part and the label in lower case, then the
// desktop's generic name for what the app is.
[[nodiscard]] QStringList iconNames(const ViewTile& tile);

// The first of iconNames the desktop's icon theme has; a null icon when none.
[[nodiscard]] QIcon themeIcon(const ViewTile& tile);

// The tile's picture. An app or file: the theme icon when there is one, else a rounded tile with
// the label's first letter on a colour that stays the same for the same app. A folder: a stack of
// sheets, or a folder when it is displayed as one. A link: a globe over its label.
void paintTileIcon(QPainter& painter, const QRectF& rect, const ViewTile& tile, const QIcon& icon);

// The pixels paintTileIcon covers in a tile of that size: where magnified tiles reach out of the
// panel, the window shows these alone (the screen may have no compositor for a transparent window).
[[nodiscard]] QRegion tileIconShape(int size, const ViewTile& tile, const QIcon& icon);

} // namespace docksim

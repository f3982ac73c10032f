import QtQuick
import Baylo

// One icon of the glyph table, drawn at `size` in `color`.
GlyphPainter {
    property real size: 16

    color: Theme.sub
    implicitWidth: size
    implicitHeight: size
}

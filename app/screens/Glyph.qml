import QtQuick
import QtQuick.Shapes
import Baylo

// One icon of the glyph table, drawn at `size` in `color`.
Item {
    id: glyph

    property string name
    property color color: Theme.sub
    property real size: 16
    readonly property var paths: Theme.glyph(name)

    implicitWidth: size
    implicitHeight: size
    // Smooth edges on every scene-graph backend; the layer is only redrawn when the icon changes.
    // The paths are emptied while hidden: a shape changed while hidden keeps its old outline.
    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    Shape {
        width: 24
        height: 24
        scale: glyph.size / 24
        transformOrigin: Item.TopLeft
        antialiasing: true

        ShapePath {
            strokeColor: glyph.paths.stroke ? glyph.color : "transparent"
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: glyph.visible ? glyph.paths.stroke : "" }
        }
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillColor: glyph.paths.fill ? glyph.color : "transparent"
            PathSvg { path: glyph.visible ? glyph.paths.fill : "" }
        }
    }
}

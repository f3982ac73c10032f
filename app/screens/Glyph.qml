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
    // The accelerated scene graph draws shapes without smoothing, so the icon is drawn multisampled
    // into a layer there; the software one smooths them itself (and redraws its layers unreliably).
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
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
            PathSvg { path: glyph.paths.stroke }
        }
        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillColor: glyph.paths.fill ? glyph.color : "transparent"
            PathSvg { path: glyph.paths.fill }
        }
    }
}

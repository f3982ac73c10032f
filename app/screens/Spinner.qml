import QtQuick
import QtQuick.Shapes

// A spinning progress ring.
Item {
    id: spinner

    property color color
    property real size: 20

    implicitWidth: size
    implicitHeight: size
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    Shape {
        id: ring
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: 1.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: spinner.size / 2
            startY: 0.75
            PathArc {
                x: 0.75
                y: spinner.size / 2
                radiusX: spinner.size / 2 - 0.75
                radiusY: spinner.size / 2 - 0.75
                useLargeArc: true
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}

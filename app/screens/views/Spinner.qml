import QtQuick
import Baylo

// A spinning progress ring.
GlyphPainter {
    id: spinner

    property real size: 20

    name: "spinnerArc"
    implicitWidth: size
    implicitHeight: size

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible
    }
}

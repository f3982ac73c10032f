import QtQuick
import Baylo

// The keyboard focus ring around its parent: drawn only while the parent has the active focus, which
// pointer clicks never give these controls. Its colour stands out on both schemes (Theme.focusRing).
Rectangle {
    // Two pixels of background between the ring and the control: an accent ring must not merge into
    // an accent control.
    property real inset: -4
    property real cornerRadius: parent && parent.radius !== undefined ? parent.radius - inset : 6

    anchors.fill: parent
    anchors.margins: inset
    radius: cornerRadius
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: parent ? parent.activeFocus : false
}

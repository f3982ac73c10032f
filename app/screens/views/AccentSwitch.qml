import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The settings switch, at 82 % of its full size; "on" in the accent. Other sizes set the track's width
// rather than a scale: a scaled track shows a seam across its middle.
Switch {
    id: control

    property real trackWidth: 42

    padding: 0
    spacing: 0
    implicitWidth: trackWidth
    implicitHeight: Math.round(trackWidth * 26 / 42)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    indicator: Rectangle {
        width: control.trackWidth
        height: control.trackWidth * 25.5 / 42
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.ac : Theme.fade(Theme.ter, 0.4)
        Behavior on color { ColorAnimation { duration: Theme.fast } }

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "#ffffff"
            Behavior on x { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
        }
    }
    contentItem: Item {}
}

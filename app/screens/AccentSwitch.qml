import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The settings switch, at 82 % of its full size; "on" in the accent.
Switch {
    id: control

    padding: 0
    spacing: 0
    implicitWidth: 42
    implicitHeight: 26
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    indicator: Rectangle {
        width: 42
        height: 25.5
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.ac : Theme.fade(Theme.ter, 0.4)
        Behavior on color { ColorAnimation { duration: Theme.fast } }

        Rectangle {
            width: 21.5
            height: 21.5
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "#ffffff"
            Behavior on x { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
        }
    }
    contentItem: Item {}
}

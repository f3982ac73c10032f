import QtQuick
import QtQuick.Templates as T
import Baylo

// The settings switch, at 82 % of its full size; "on" in the accent. Other sizes set the track's width
// rather than a scale: a scaled track shows a seam across its middle.
// It shows `checked` and never changes it itself: a click, Space, Return and the accessibility Press
// and Toggle actions all ask for the other state through `toggleRequested`, and the state that was
// written comes back through `checked`. So it never shows a state its owner does not have.
T.AbstractButton {
    id: control

    property real trackWidth: 42
    signal toggleRequested(bool checked)

    function flip() {
        if (control.enabled)
            control.toggleRequested(!control.checked)
    }

    checkable: false
    focusPolicy: Qt.TabFocus
    padding: 0
    spacing: 0
    implicitWidth: trackWidth
    implicitHeight: Math.round(trackWidth * 26 / 42)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: control.flip()
    Accessible.onToggleAction: control.flip()
    onClicked: control.flip()
    // Space reaches `clicked` through the button itself.
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) control.flip() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) control.flip() }

    background: Rectangle {
        id: track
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
        FocusRing {
            visible: control.activeFocus
        }
    }
    contentItem: Item {}
}

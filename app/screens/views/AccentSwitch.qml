import QtQuick
import QtQuick.Templates as T
import Baylo

// The settings switch, at 82 % of its full size; "on" in the accent. Other sizes set the track's width
// rather than a scale: a scaled track shows a seam across its middle.
// It shows `on` and asks for changes: a click, Space, Return and the accessibility Press and Toggle
// actions all ask for the other state through `toggleRequested`, and the state that was written comes
// back through `on`. So it never shows a state its owner does not have. It stays checkable, which
// keeps its accessible role a check box; the flip a click makes on its own is undone at once.
T.Switch {
    id: control

    property real trackWidth: 42
    property bool on
    signal toggleRequested(bool checked)

    function request(wanted) {
        if (control.enabled)
            control.toggleRequested(wanted)
    }

    checked: on
    focusPolicy: Qt.TabFocus
    padding: 0
    spacing: 0
    implicitWidth: trackWidth
    implicitHeight: Math.round(trackWidth * 26 / 42)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: if (ModalScope.allows(control)) control.request(!control.on)
    Accessible.onToggleAction: if (ModalScope.allows(control)) control.request(!control.on)
    // The pointer and Space: the button has flipped `checked` already; `on` decides what it shows.
    onClicked: {
        const wanted = !control.on
        control.checked = Qt.binding(function () { return control.on })
        control.request(wanted)
    }
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) control.request(!control.on) }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) control.request(!control.on) }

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

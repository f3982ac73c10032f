import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The settings slider: a thin track in the accent, a small round thumb with a halo while pressed.
Slider {
    id: control

    padding: 0
    implicitHeight: 26
    snapMode: Slider.SnapAlways
    live: true
    Accessible.role: Accessible.Slider
    // The value its owner holds, which it shows; what the user does with it comes back through
    // userMoved (while it moves) and userChose (once per change), whether by pointer, keys or
    // accessibility (SliderInput).
    property real source
    signal userMoved(real value)
    signal userChose(real value)
    // The accessibility value interface reads the range under these names.
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    value: source
    focusPolicy: Qt.TabFocus
    Accessible.onIncreaseAction: input.step(1)
    Accessible.onDecreaseAction: input.step(-1)

    SliderInput {
        id: input
        slider: control
        source: control.source
        onLive: (value) => control.userMoved(value)
        onCommitted: (value) => control.userChose(value)
    }
    FocusRing {
        radius: 8
    }

    readonly property color activeColour: enabled ? Theme.ac : Theme.ter

    background: Item {
        x: control.leftPadding + 5.5
        width: control.availableWidth - 11
        height: control.height

        Rectangle {
            y: (parent.height - height) / 2
            width: parent.width
            height: 2
            radius: 1
            color: Theme.fade(Theme.ter, 0.3)
        }
        Rectangle {
            y: (parent.height - height) / 2
            width: control.visualPosition * parent.width
            height: 2
            radius: 1
            color: control.activeColour
        }
    }

    handle: Item {
        x: control.leftPadding + 5.5 + control.visualPosition * (control.availableWidth - 11) - width / 2
        y: (control.height - height) / 2
        width: 11
        height: 11

        Rectangle {
            anchors.centerIn: parent
            width: control.pressed ? 30 : 11
            height: width
            radius: width / 2
            color: Theme.fade(Theme.ac, control.pressed ? 0.1 : 0)
            Behavior on width { NumberAnimation { duration: 120 } }
        }
        Rectangle {
            anchors.fill: parent
            radius: 5.5
            color: control.activeColour
        }
    }
}

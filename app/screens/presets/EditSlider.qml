import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The edit dialog's slider: a 2-point track in the accent up to the thumb, a round accent thumb with a
// faint halo while pressed. Its colours do not change when its row is dimmed.
Slider {
    id: control

    padding: 0
    implicitHeight: 28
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

    background: Item {
        x: 5
        width: control.width - 10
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
            color: Theme.ac
        }
    }

    handle: Item {
        x: 5 + control.visualPosition * (control.width - 10) - width / 2
        y: (control.height - height) / 2
        width: 10
        height: 10

        Rectangle {
            anchors.centerIn: parent
            width: control.pressed ? 28 : 10
            height: width
            radius: width / 2
            color: Theme.fade(Theme.ac, control.pressed ? 0.1 : 0)
            Behavior on width { NumberAnimation { duration: 120 } }
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: Theme.ac
        }
    }
}

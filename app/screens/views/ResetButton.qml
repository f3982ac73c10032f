import QtQuick
import Baylo

// "Reset Dock to Defaults": asks first, then resets. Faded and inert while busy.
Rectangle {
    id: button

    property HomeScreen screen
    readonly property bool busy: screen ? screen.gate.busy : false

    objectName: "resetButton"
    implicitHeight: 48
    radius: 14
    color: Theme.resetButton.fill
    border.color: Theme.resetButton.border
    border.width: 1
    opacity: busy ? 0.3 : 1
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: if (ModalScope.allows(button)) button.activate()
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
            event.accepted = true
            button.activate()
        }
    }

    // Every way to press it comes here; taps are ignored while busy.
    function activate() {
        if (!button.busy)
            button.screen.actions.factoryReset()
    }

    Behavior on color { ColorAnimation { duration: Theme.slow } }
    Behavior on border.color { ColorAnimation { duration: Theme.slow } }
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Row {
        anchors.centerIn: parent
        spacing: 8
        Glyph {
            anchors.verticalCenter: parent.verticalCenter
            name: "restore"
            size: 16
            color: Theme.resetButton.content
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: "Reset Dock to Defaults"
            font.family: Theme.sans
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.resetButton.content
        }
    }
    FocusRing {}
    MouseArea {
        anchors.fill: parent
        enabled: !button.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activate()
    }
}

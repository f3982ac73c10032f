import QtQuick
import Baylo

// A small button of the log pane's header.
Rectangle {
    id: button

    property string label
    signal activated()

    implicitWidth: text.implicitWidth + 20
    implicitHeight: 26
    radius: 8
    color: Theme.logButton.fill
    border.color: Theme.logButton.border
    border.width: 1
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (ModalScope.allows(button)) button.activated()
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
            event.accepted = true
            button.activated()
        }
    }

    Behavior on color { ColorAnimation { duration: Theme.fast } }

    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        font.family: Theme.sans
        font.pixelSize: 11
        color: Theme.logButton.content
    }
    FocusRing {}
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
}

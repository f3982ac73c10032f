import QtQuick
import Baylo

// A text button of a dialog.
Item {
    id: button

    property string label
    property color colour: Theme.ac
    property bool strong: false
    signal activated()

    implicitWidth: text.implicitWidth + 24
    implicitHeight: 34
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

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.fade(button.colour, area.containsMouse ? 0.1 : 0)
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        font.family: Theme.sans
        font.pixelSize: 13
        font.weight: button.strong ? Font.DemiBold : Font.Normal
        color: button.colour
    }
    FocusRing {
        radius: 8
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
}

import QtQuick
import Baylo

// A small accent button of a card, with a glyph before its text.
Rectangle {
    id: button

    property string text
    property string glyph: "plus"
    // False: faded, and takes nothing (an operation is running).
    property bool live: true
    signal activated()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    radius: 8
    color: Theme.fade(Theme.ac, 0.12)
    opacity: button.live ? 1 : Theme.dimOpacity
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (ModalScope.allows(button)) button.activate()
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
            event.accepted = true
            button.activate()
        }
    }
    function activate() {
        if (button.live)
            button.activated()
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Glyph {
            anchors.verticalCenter: parent.verticalCenter
            name: button.glyph
            size: 12
            color: Theme.ac
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.family: Theme.sans
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.ac
        }
    }
    FocusRing {}
    MouseArea {
        anchors.fill: parent
        enabled: button.live
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activate()
    }
}

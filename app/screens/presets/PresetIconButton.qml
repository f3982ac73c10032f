import QtQuick
import Baylo

// A 30 × 30 icon button of a preset row; taps are ignored while busy.
Item {
    id: button

    property string icon
    property bool busy: false
    signal activated()

    width: 30
    height: 30
    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (ModalScope.allows(button)) button.activate()
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
            event.accepted = true
            button.activate()
        }
    }

    function activate() {
        if (!button.busy)
            button.activated()
    }

    Glyph {
        anchors.centerIn: parent
        name: button.icon
        size: 15
        color: Theme.sub
    }
    FocusRing {
        radius: 8
    }
    MouseArea {
        anchors.fill: parent
        enabled: !button.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activate()
    }
}

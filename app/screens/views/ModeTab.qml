import QtQuick
import Baylo

// One tab of the mode card's strip. It reacts to a click only when `reacts`.
Rectangle {
    id: tab

    property string label
    property string icon
    property bool selected
    property bool reacts
    property bool minimal // the mode the window is in, for the accent
    signal activated()

    readonly property look look: Theme.modeTab(selected, Theme.dark, minimal)

    radius: 8
    color: look.fill
    border.color: look.border
    border.width: look.borderWidth
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: if (ModalScope.allows(tab)) tab.activate()
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
            event.accepted = true
            tab.activate()
        }
    }

    function activate() {
        if (tab.reacts)
            tab.activated()
    }

    Behavior on color { ColorAnimation { duration: Theme.tabFade; easing.type: Easing.InOutQuad } }
    Behavior on border.color { ColorAnimation { duration: Theme.tabFade; easing.type: Easing.InOutQuad } }

    Row {
        anchors.centerIn: parent
        spacing: 6
        Glyph {
            anchors.verticalCenter: parent.verticalCenter
            name: tab.icon
            size: 16
            color: tab.look.content
            Behavior on color { ColorAnimation { duration: Theme.tabFade; easing.type: Easing.InOutQuad } }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tab.label
            font.family: Theme.sans
            font.pixelSize: 13
            font.weight: tab.look.strong ? Font.Bold : Font.Normal
            color: tab.look.content
            Behavior on color { ColorAnimation { duration: Theme.tabFade; easing.type: Easing.InOutQuad } }
        }
    }

    FocusRing {}
    MouseArea {
        anchors.fill: parent
        enabled: tab.reacts
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.activate()
    }
}

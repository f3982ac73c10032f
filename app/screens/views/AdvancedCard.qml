import QtQuick
import Baylo

// The settings most people never need, behind one header: the hot corners, the locks device management sets, and
// the Dock's less known behaviours. Closed until asked for.
Card {
    id: card

    property HomeScreen screen
    property bool open: false

    objectName: "advancedCard"

    Item {
        id: header
        width: card.width
        height: 62

        Rectangle {
            id: toggle
            objectName: "advancedToggle"
            anchors.fill: parent
            anchors.margins: 4
            radius: 10
            color: "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: "Advanced"
            Accessible.description: card.open ? "Hides the hot corners, locks and other settings"
                                              : "Shows the hot corners, locks and other settings"
            Accessible.checkable: true
            Accessible.checked: card.open
            Accessible.onPressAction: if (ModalScope.allows(toggle)) card.open = !card.open
            Accessible.onToggleAction: if (ModalScope.allows(toggle)) card.open = !card.open
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                    event.accepted = true
                    card.open = !card.open
                }
            }
            FocusRing {}
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.open = !card.open
            }
        }
        IconTile {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            icon: "display"
            tint: Theme.ac
        }
        RowTexts {
            x: 54
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - x - 48
            label: "Advanced"
            sublabel: "Hot corners, locks and other settings"
        }
        Glyph {
            anchors.right: parent.right
            anchors.rightMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            name: "chevronDown"
            size: 16
            color: Theme.sub
            rotation: card.open ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: Theme.fast } }
        }
    }

    // Made while open, so that a window that never opens the card pays nothing for it.
    Loader {
        width: card.width
        active: card.open
        visible: card.open
        sourceComponent: Column {
            width: card.width

            Divider { width: parent.width }
            Item { width: 1; height: 12 }
            SubLabel { text: "Hot corners" }
            HotCornersPicture {
                width: parent.width
                screen: card.screen
            }
            Item { width: 1; height: 8 }
            Divider { width: parent.width }
            Item { width: 1; height: 12 }
            SubLabel { text: "Locks" }
            SettingRowList {
                width: parent.width
                screen: card.screen
                cardName: "locks"
            }
            Divider { width: parent.width }
            Item { width: 1; height: 12 }
            SubLabel { text: "Behaviour" }
            SettingRowList {
                width: parent.width
                screen: card.screen
                cardName: "behaviour"
            }
        }
    }

    // A heading inside the card.
    component SubLabel: Text {
        x: 16
        font.family: Theme.sans
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
        color: Theme.ter
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}

import QtQuick
import Baylo

// The footer: "Baylo · Quillmoor project", the middle word a link to the maker's site.
Item {
    id: footer

    property HomeScreen screen

    implicitHeight: 38

    Rectangle {
        width: parent.width
        height: 0.5
        color: Theme.fade(Theme.sep, 0.35)
    }

    Row {
        anchors.centerIn: parent

        Text {
            text: "Baylo · "
            font.family: Theme.sans
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.sub
        }
        Text {
            id: link
            objectName: "makerLink"
            text: "Quillmoor"
            font.family: Theme.sans
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.ac
            Accessible.role: Accessible.Link
            Accessible.name: text
            Accessible.onPressAction: if (ModalScope.allows(link)) footer.screen.openMakerSite()
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                    event.accepted = true
                    footer.screen.openMakerSite()
                }
            }

            Rectangle {
                y: link.baselineOffset + 2
                width: link.width
                height: 1
                color: Theme.fade(Theme.ac, 0.65)
            }
            FocusRing {
                inset: -4
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: footer.screen.openMakerSite()
            }
        }
        Text {
            text: " project"
            font.family: Theme.sans
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.sub
        }
    }
}

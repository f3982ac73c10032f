import QtQuick
import Baylo

// A small picture of a screen with a button at each corner that names what the corner does; a button opens
// the corner's menu.
Item {
    id: picture

    property HomeScreen screen

    implicitHeight: display.height + 24

    HotCorners {
        id: cornerModel
        screen: picture.screen
    }

    CornerOptionsPopup {
        id: options
        corners: cornerModel
    }

    Rectangle {
        id: display
        objectName: "hotCornersScreen"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        width: Math.min(parent.width - 24, 340)
        height: 176
        radius: 10
        color: Theme.layer1
        border.color: Theme.sep
        border.width: 1
        Accessible.role: Accessible.Grouping
        Accessible.name: "Hot corners"

        // The menu bar and a Dock, so that the picture reads as a screen.
        Rectangle {
            x: 1
            y: 1
            width: parent.width - 2
            height: 9
            radius: 9
            color: Theme.fade(Theme.label, 0.06)
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 7
            width: 84
            height: 14
            radius: 5
            color: Theme.fade(Theme.label, 0.10)
        }

        Repeater {
            model: cornerModel

            Rectangle {
                id: cornerButton

                required property int index
                required property string name
                required property string label
                required property string actionText
                required property string keysText
                required property string accessibleName
                required property bool active
                required property bool cornerEnabled
                required property bool atTop
                required property bool atLeft

                function openMenu(byKeyboard) {
                    if (cornerEnabled)
                        options.openFor(cornerButton, index, label + " hot corner", byKeyboard === true)
                }

                objectName: name + "Corner"
                x: atLeft ? 8 : display.width - width - 8
                y: atTop ? 16 : display.height - height - 8
                width: Math.min(display.width / 2 - 14, Math.max(actionLabel.implicitWidth, keysLabel.implicitWidth, 44) + 20)
                height: 40
                radius: 8
                color: active ? Theme.fade(Theme.ac, 0.14) : "transparent"
                border.color: active ? Theme.fade(Theme.ac, 0.55) : Theme.sep
                border.width: 1
                opacity: cornerEnabled ? 1 : Theme.dimOpacity
                Accessible.role: Accessible.Button
                Accessible.name: accessibleName
                Accessible.onPressAction: if (ModalScope.allows(cornerButton)) cornerButton.openMenu()
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                        event.accepted = true
                        cornerButton.openMenu(true)
                    }
                }

                Column {
                    id: texts
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    width: cornerButton.width - 20
                    Text {
                        id: actionLabel
                        width: parent.width
                        horizontalAlignment: cornerButton.atLeft ? Text.AlignLeft : Text.AlignRight
                        elide: Text.ElideRight
                        text: cornerButton.actionText
                        font.family: Theme.sans
                        font.pixelSize: 12
                        font.weight: cornerButton.active ? Font.DemiBold : Font.Normal
                        color: cornerButton.active ? Theme.label : Theme.ter
                    }
                    Text {
                        id: keysLabel
                        width: parent.width
                        visible: text !== ""
                        horizontalAlignment: cornerButton.atLeft ? Text.AlignLeft : Text.AlignRight
                        elide: Text.ElideRight
                        text: cornerButton.keysText
                        font.family: Theme.sans
                        font.pixelSize: 10
                        color: Theme.sub
                    }
                }
                FocusRing {}
                MouseArea {
                    anchors.fill: parent
                    cursorShape: cornerButton.cornerEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: cornerButton.openMenu()
                }
            }
        }
    }
}

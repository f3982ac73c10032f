import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Baylo

// What a Dock spacer is and how to remove one. Gives no result.
Popup {
    id: dialog

    objectName: "spacerInfoDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(330, (parent ? parent.width : 400) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20

    // Only its own controls take accessibility actions while it is open; the page behind holds still.
    onVisibleChanged: visible ? ModalScope.opened(contentItem) : ModalScope.closed(contentItem)
    Component.onDestruction: ModalScope.closed(contentItem)

    T.Overlay.modal: Rectangle { color: "#66000000" }

    background: Rectangle {
        radius: 14
        color: Theme.dialog.fill
        border.color: Theme.dialog.border
        border.width: 1
    }

    contentItem: Column {
        Accessible.role: Accessible.Dialog
        Accessible.name: "Dock Spacer"
        spacing: 10

        Row {
            spacing: 8
            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                name: "spaceBar"
                size: 18
                color: Theme.ac
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Dock Spacer"
                font.family: Theme.sans
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.label
            }
        }
        Text {
            width: parent.width
            text: "A spacer is an invisible gap you can drag between your Dock icons to visually group them."
            wrapMode: Text.Wrap
            lineHeight: 1.5
            font.family: Theme.sans
            font.pixelSize: 13
            color: Theme.label
        }
        Text {
            text: "To remove a spacer:"
            font.family: Theme.sans
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.sub
        }
        Text {
            width: parent.width
            text: "Right-click the spacer in your Dock and choose Remove from Dock, or simply drag it out."
            wrapMode: Text.Wrap
            lineHeight: 1.5
            font.family: Theme.sans
            font.pixelSize: 12
            color: Theme.sub
        }
        Text {
            text: "Tip:"
            font.family: Theme.sans
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.sub
        }
        Text {
            width: parent.width
            text: "Spacers are saved with your backup and presets, so your groups are preserved when you switch modes."
            wrapMode: Text.Wrap
            lineHeight: 1.5
            font.family: Theme.sans
            font.pixelSize: 12
            color: Theme.sub
        }
        DialogButton {
            objectName: "spacerInfoClose"
            anchors.right: parent.right
            label: "Got it"
            colour: Theme.ac
            strong: true
            onActivated: dialog.close()
        }
    }
}

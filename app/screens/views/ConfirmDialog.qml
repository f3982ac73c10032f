import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Baylo

// The yes/no question of the dialogs interface (confirm). Anything but the confirm button answers no.
Popup {
    id: dialog

    property DialogHost host
    // The accent of the mode the question was asked in, even if the mode moves on while it is open.
    property bool askedInMinimal: false

    objectName: "confirmDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(320, (parent ? parent.width : 400) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20

    function follow() {
        if (dialog.host.confirmOpen) {
            dialog.askedInMinimal = Theme.minimal
            dialog.open()
        }
        else
            dialog.close()
    }
    Connections {
        target: dialog.host
        function onConfirmChanged() { dialog.follow() }
    }
    // Built on the first question, which is then already asked.
    Component.onCompleted: if (dialog.host) dialog.follow()
    onClosed: {
        if (host && host.confirmOpen)
            host.answerConfirm(false)
    }

    // Only its own controls take accessibility actions while it is open; the page behind holds still.
    onVisibleChanged: visible ? ModalScope.opened(contentItem) : ModalScope.closed(contentItem)
    Component.onDestruction: ModalScope.closed(contentItem)

    T.Overlay.modal: Rectangle { color: "#66000000" }

    background: Rectangle {
        radius: 16
        color: Theme.dialog.fill
        border.color: Theme.dialog.border
        border.width: 1
    }

    contentItem: Column {
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.host ? dialog.host.confirmTitle : ""
        spacing: 12

        Text {
            width: parent.width
            text: dialog.host ? dialog.host.confirmTitle : ""
            wrapMode: Text.Wrap
            font.family: Theme.sans
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            width: parent.width
            text: dialog.host ? dialog.host.confirmBody : ""
            wrapMode: Text.Wrap
            lineHeight: 1.5
            font.family: Theme.sans
            font.pixelSize: 13
            color: Theme.sub
        }
        Row {
            anchors.right: parent.right
            spacing: 6
            DialogButton {
                objectName: "confirmCancel"
                label: "Cancel"
                colour: Theme.sub
                onActivated: dialog.host.answerConfirm(false)
            }
            DialogButton {
                objectName: "confirmAccept"
                label: dialog.host ? dialog.host.confirmLabel : ""
                colour: dialog.host ? Theme.confirmButton(dialog.host.confirmDestructive, dialog.askedInMinimal) : Theme.ac
                strong: true
                onActivated: dialog.host.answerConfirm(true)
            }
        }
    }
}

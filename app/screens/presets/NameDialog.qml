import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Baylo

// The name of a new preset (askPresetName). Save and Return answer with the text as typed (empty too);
// Cancel, Escape and a click outside answer with nothing.
Popup {
    id: dialog

    property DialogHost host
    property string value
    property bool answered: true

    objectName: "nameDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(320, (parent ? parent.width : 400) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20

    function answer(name) {
        if (answered)
            return
        answered = true
        close()
        host.answerName(name)
    }

    // Called for each of the host's name requests.
    function ask() {
        dialog.value = ""
        field.text = ""
        dialog.answered = false
        dialog.open()
    }
    onOpened: field.forceActiveFocus()
    onClosed: answer(null)

    // Only its own controls take accessibility actions while it is open; the page behind holds still.
    onVisibleChanged: visible ? ModalScope.opened(contentItem) : ModalScope.closed(contentItem)
    Component.onDestruction: ModalScope.closed(contentItem)

    T.Overlay.modal: Rectangle { color: "#66000000" }

    background: Rectangle {
        objectName: "nameDialogFrame"
        radius: 16
        color: Theme.dialog.fill
        border.color: Theme.dialog.border
        border.width: 1
    }

    contentItem: Column {
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        spacing: 12

        Text {
            id: title
            width: parent.width
            text: "New Preset"
            font.family: Theme.sans
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            width: parent.width
            text: "Give this Dock configuration a name."
            wrapMode: Text.Wrap
            font.family: Theme.sans
            font.pixelSize: 13
            color: Theme.sub
        }
        PresetTextField {
            id: field
            objectName: "presetNameField"
            width: parent.width
            hint: "e.g. Work, Home, Creative…"
            onEdited: (text) => dialog.value = text
            onSubmitted: (text) => dialog.answer(text)
        }
        Row {
            anchors.right: parent.right
            spacing: 6
            DialogButton {
                objectName: "nameCancel"
                label: "Cancel"
                colour: Theme.sub
                onActivated: dialog.answer(null)
            }
            DialogButton {
                objectName: "nameSave"
                label: "Save"
                colour: Theme.ac
                strong: true
                onActivated: dialog.answer(dialog.value)
            }
        }
    }
}

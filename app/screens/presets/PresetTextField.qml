import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The text field of the preset dialogs: filled, outlined in the accent only while focused.
// `edited` carries every change of the text, typed or set through the accessibility interface's
// editable text (which `textEdited` does not report); `submitted` the text when Return is pressed.
TextField {
    id: field

    property string hint
    signal edited(string text)
    signal submitted(string text)

    readonly property look look: PresetView.textField(activeFocus, Theme.dark, Theme.minimal)

    implicitHeight: 42
    leftPadding: 14
    rightPadding: 14
    placeholderText: hint
    placeholderTextColor: look.caption
    color: look.content
    selectionColor: Theme.fade(Theme.ac, 0.35)
    selectedTextColor: look.content
    font.family: Theme.sans
    font.pixelSize: 14
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    Accessible.role: Accessible.EditableText
    Accessible.name: hint

    cursorDelegate: Rectangle {
        width: 2
        color: Theme.ac
        visible: field.activeFocus && field.cursorVisible
    }
    background: Rectangle {
        radius: 10
        color: field.look.fill
        border.color: field.look.border
        border.width: field.look.borderWidth
    }

    onTextChanged: field.edited(text)
    onAccepted: field.submitted(text)
}

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Baylo

// The dialog that adds or edits a rule: its conditions and action as rows of chips, the displays connected now and
// the presets offered by name, what the rule reads as, Cancel and Save. It works on the rules model's draft, which
// checks every choice; only the middle scrolls.
Popup {
    id: dialog

    property RulesModel rules
    readonly property RuleDraft draft: rules ? rules.draft : null
    // Where the focus goes back to once the dialog closes.
    property Item opener: null

    objectName: "ruleDialog"
    parent: T.Overlay.overlay
    width: Math.min(380, (parent ? parent.width : 400) - 40)
    height: Math.min((parent ? parent.height : 860) - 80, heading.height + fields.implicitHeight + 16 + footer.height)
    x: ((parent ? parent.width : 400) - width) / 2
    y: ((parent ? parent.height : 860) - height) / 2
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0

    function ask(opener) {
        dialog.opener = opener || null
        // The text fields are filled once per opening; after that only the user changes them.
        nameField.text = draft.name
        displayField.text = draft.displayName
        fromField.text = draft.from
        toField.text = draft.to
        middle.contentY = 0
        dialog.open()
        nameField.forceActiveFocus(Qt.TabFocusReason)
    }
    function save() {
        if (dialog.rules.saveDraft())
            dialog.close()
    }
    onClosed: if (opener) opener.forceActiveFocus(Qt.TabFocusReason)

    // Only its own controls take accessibility actions while it is open; the page behind holds still.
    onVisibleChanged: visible ? ModalScope.opened(contentItem) : ModalScope.closed(contentItem)
    Component.onDestruction: ModalScope.closed(contentItem)

    T.Overlay.modal: Rectangle { color: "#66000000" }

    background: Rectangle {
        radius: 18
        color: Theme.dialog.fill
        border.color: Theme.dialog.border
        border.width: 1
    }

    // A caption over a text field of the dialog.
    component Caption: Text {
        font.family: Theme.sans
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.ter
    }
    component DialogField: PresetTextField {
        implicitHeight: 36
        font.pixelSize: 13
        Keys.onReturnPressed: dialog.save()
        Keys.onEnterPressed: dialog.save()
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Column {
            id: heading
            width: parent.width
            padding: 18
            bottomPadding: 8
            Text {
                id: title
                width: parent.width - 36
                text: dialog.draft && dialog.draft.editing ? "Edit rule" : "New rule"
                font.family: Theme.sans
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Flickable {
            id: middle
            objectName: "ruleDialogFields"
            anchors.top: heading.bottom
            anchors.bottom: footer.top
            width: parent.width
            contentHeight: fields.implicitHeight + 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            // Tab brings the control that takes the focus into view.
            Connections {
                target: dialog.contentItem.Window.window
                function onActiveFocusItemChanged() {
                    const item = dialog.contentItem.Window.window ? dialog.contentItem.Window.window.activeFocusItem : null
                    let inside = false
                    for (let p = item; p && !inside; p = p.parent)
                        inside = p === fields
                    if (!inside)
                        return
                    const top = item.mapToItem(fields, 0, 0).y
                    middle.contentY = Rules.scrollToReveal(middle.contentY, middle.height, middle.contentHeight,
                                                           top, item.height, 12)
                }
            }

            Column {
                id: fields
                x: 18
                width: middle.width - 36
                spacing: 14

                Column {
                    width: parent.width
                    spacing: 6
                    Caption { text: "Name (optional)" }
                    DialogField {
                        id: nameField
                        objectName: "ruleName"
                        width: parent.width
                        hint: "Name (optional)"
                        onEdited: (text) => { if (dialog.draft) dialog.draft.name = text }
                    }
                }
                ChoiceChips {
                    width: parent.width
                    title: "Number of displays"
                    namePrefix: "ruleCountKind"
                    options: dialog.draft ? dialog.draft.countKinds : []
                    onPicked: (value) => dialog.draft.pick("countKind", value)
                }
                ChoiceChips {
                    width: parent.width
                    visible: dialog.draft && dialog.draft.countShown
                    title: "Displays"
                    namePrefix: "ruleCount"
                    options: dialog.draft ? dialog.draft.counts : []
                    onPicked: (value) => dialog.draft.pick("count", value)
                }
                ChoiceChips {
                    width: parent.width
                    title: "A display by name"
                    namePrefix: "ruleDisplayKind"
                    options: dialog.draft ? dialog.draft.displayKinds : []
                    onPicked: (value) => dialog.draft.pick("displayKind", value)
                }
                ChoiceChips {
                    width: parent.width
                    visible: dialog.draft && dialog.draft.displayShown && options.length > 0
                    title: "Connected now"
                    namePrefix: "ruleDisplay"
                    options: dialog.draft ? dialog.draft.displayNames : []
                    onPicked: (value) => { displayField.text = value }
                }
                Column {
                    width: parent.width
                    spacing: 6
                    visible: dialog.draft && dialog.draft.displayShown
                    Caption { text: "Display's name" }
                    DialogField {
                        id: displayField
                        objectName: "ruleDisplayName"
                        width: parent.width
                        hint: "Display's name"
                        onEdited: (text) => { if (dialog.draft) dialog.draft.displayName = text }
                    }
                }
                ChoiceChips {
                    width: parent.width
                    title: "Time of day"
                    namePrefix: "ruleTimeKind"
                    options: dialog.draft ? dialog.draft.timeKinds : []
                    onPicked: (value) => dialog.draft.pick("timeKind", value)
                }
                Row {
                    width: parent.width
                    spacing: 12
                    visible: dialog.draft && dialog.draft.timeShown
                    Column {
                        width: (parent.width - 12) / 2
                        spacing: 6
                        Caption { text: "From (HH:MM)" }
                        DialogField {
                            id: fromField
                            objectName: "ruleFrom"
                            width: parent.width
                            hint: "From (HH:MM)"
                            onEdited: (text) => { if (dialog.draft) dialog.draft.from = text }
                        }
                    }
                    Column {
                        width: (parent.width - 12) / 2
                        spacing: 6
                        Caption { text: "Until (HH:MM)" }
                        DialogField {
                            id: toField
                            objectName: "ruleTo"
                            width: parent.width
                            hint: "Until (HH:MM)"
                            onEdited: (text) => { if (dialog.draft) dialog.draft.to = text }
                        }
                    }
                }
                ChoiceChips {
                    width: parent.width
                    title: "Then"
                    namePrefix: "ruleAction"
                    options: dialog.draft ? dialog.draft.actionKinds : []
                    onPicked: (value) => dialog.draft.pick("action", value)
                }
                ChoiceChips {
                    width: parent.width
                    visible: dialog.draft && dialog.draft.presetShown && options.length > 0
                    title: "Preset"
                    namePrefix: "rulePreset"
                    options: dialog.draft ? dialog.draft.presetNames : []
                    onPicked: (value) => dialog.draft.pick("preset", value)
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: dialog.draft ? dialog.draft.kept : ""
                    wrapMode: Text.Wrap
                    font.family: Theme.sans
                    font.pixelSize: 12
                    color: Theme.sub
                }
            }
        }

        Column {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            padding: 18
            topPadding: 10
            spacing: 10

            Text {
                objectName: "ruleSentence"
                width: parent.width - 36
                text: dialog.draft ? (dialog.draft.problem !== "" ? dialog.draft.problem : dialog.draft.sentence) : ""
                wrapMode: Text.Wrap
                font.family: Theme.sans
                font.pixelSize: 13
                font.weight: Font.Medium
                color: dialog.draft && dialog.draft.problem !== "" ? Theme.toastErr.caption : Theme.label
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 18
                spacing: 6
                DialogButton {
                    objectName: "ruleCancel"
                    label: "Cancel"
                    colour: Theme.sub
                    onActivated: dialog.close()
                }
                DialogButton {
                    objectName: "ruleSave"
                    label: "Save"
                    strong: true
                    opacity: dialog.draft && dialog.draft.problem === "" ? 1 : Theme.dimOpacity
                    onActivated: dialog.save()
                }
            }
        }
    }
}

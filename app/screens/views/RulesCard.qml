import QtQuick
import Baylo

// The rules that switch the Dock by themselves, in the order they are tried: each as a sentence, with buttons that
// move it up or down, edit and remove it; "Add rule…" opens the rule dialog, built when first needed.
Card {
    id: card

    property HomeScreen screen
    readonly property RulesModel rules: screen.rules
    property RuleDialog dialog: null

    objectName: "rulesCard"

    Component { id: dialogComponent; RuleDialog { rules: card.rules } }
    function openDialog(opener) {
        if (!card.dialog)
            card.dialog = dialogComponent.createObject(card)
        card.dialog.ask(opener)
    }

    Text {
        x: 16
        width: parent.width - 32
        topPadding: 14
        bottomPadding: 4
        visible: card.rules.count === 0
        text: "No rules yet. A rule loads a preset or switches the mode by itself when displays are connected or "
              + "at set times."
        wrapMode: Text.Wrap
        font.family: Theme.sans
        font.pixelSize: 12
        color: Theme.sub
    }

    Repeater {
        model: card.rules
        Item {
            id: ruleRow
            required property int index
            required property string title
            required property string sentence
            required property bool named

            objectName: "ruleRow_" + index
            width: card.width
            implicitHeight: Math.max(texts.implicitHeight, 30) + 22
            Accessible.role: Accessible.ListItem
            Accessible.name: title

            RowTexts {
                id: texts
                x: 16
                width: buttons.x - x - 8
                anchors.verticalCenter: parent.verticalCenter
                label: (ruleRow.index + 1) + ". " + ruleRow.title
                sublabel: ruleRow.named ? ruleRow.sentence : ""
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                PresetIconButton {
                    objectName: "ruleUp_" + ruleRow.index
                    icon: "chevronDown"
                    rotation: 180
                    visible: ruleRow.index > 0
                    Accessible.name: "Move up: " + ruleRow.title
                    onActivated: card.rules.move(ruleRow.index, ruleRow.index - 1)
                }
                PresetIconButton {
                    objectName: "ruleDown_" + ruleRow.index
                    icon: "chevronDown"
                    visible: ruleRow.index < card.rules.count - 1
                    Accessible.name: "Move down: " + ruleRow.title
                    onActivated: card.rules.move(ruleRow.index, ruleRow.index + 1)
                }
                PresetIconButton {
                    id: editButton
                    objectName: "ruleEdit_" + ruleRow.index
                    icon: "renameDoc"
                    Accessible.name: "Edit: " + ruleRow.title
                    onActivated: {
                        card.rules.beginEdit(ruleRow.index)
                        card.openDialog(editButton)
                    }
                }
                PresetIconButton {
                    objectName: "ruleRemove_" + ruleRow.index
                    icon: "trash"
                    Accessible.name: "Remove: " + ruleRow.title
                    onActivated: card.rules.remove(ruleRow.index)
                }
            }
            // The rows have no icons: the hairline runs under the texts from the card's inset.
            Rectangle {
                anchors.bottom: parent.bottom
                x: 16
                width: parent.width - 16
                height: 0.5
                color: Theme.sep
            }
        }
    }

    Item {
        width: parent.width
        height: pausedRow.visible ? pausedRow.height + 16 : 0
        visible: card.rules.pausedText !== ""
        Row {
            id: pausedRow
            x: 16
            y: 8
            spacing: 10
            Text {
                objectName: "rulesPaused"
                anchors.verticalCenter: parent.verticalCenter
                text: card.rules.pausedText
                font.family: Theme.sans
                font.pixelSize: 12
                color: Theme.sub
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ActionButton {
                objectName: "resumeRulesButton"
                text: "Resume"
                glyph: "restore"
                onActivated: card.rules.resume()
            }
        }
    }
    Text {
        x: 16
        width: parent.width - 32
        topPadding: 6
        visible: text !== ""
        text: card.rules.unreadableText
        wrapMode: Text.Wrap
        font.family: Theme.sans
        font.pixelSize: 12
        color: Theme.sub
    }
    Item {
        width: parent.width
        height: addButton.height + 24
        ActionButton {
            id: addButton
            objectName: "addRuleButton"
            x: 16
            y: 12
            text: "Add rule…"
            onActivated: {
                card.rules.beginAdd()
                card.openDialog(addButton)
            }
        }
    }
}

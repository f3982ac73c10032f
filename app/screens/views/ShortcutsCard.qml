import QtQuick
import Baylo

// The global shortcuts: one row per action, with a recorder for its keys and a "Clear" link. The recorder
// listens once pressed; the model checks each key and keeps the first that can be a shortcut.
Card {
    id: card

    property HomeScreen screen
    readonly property ShortcutsModel shortcuts: screen.shortcuts

    objectName: "shortcutsCard"

    Text {
        objectName: "shortcutsUnavailable"
        x: 16
        width: card.width - 32
        visible: !card.shortcuts.available
        topPadding: 14
        bottomPadding: 2
        text: card.shortcuts.unavailableText
        wrapMode: Text.Wrap
        font.family: Theme.sans
        font.pixelSize: 12
        color: Theme.red
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Repeater {
        model: card.shortcuts
        delegate: Column {
            id: row

            required property int index
            required property string action
            required property string label
            required property string keys
            required property string buttonText
            required property string problem
            required property bool taken
            required property bool recording
            required property string accessibleName

            width: card.width

            // Rows without icons: the hairline starts under the label.
            Rectangle {
                x: 16
                width: parent.width - 16
                height: 0.5
                visible: row.index > 0
                color: Theme.sep
            }
            Item {
                width: parent.width
                height: Math.max(58, texts.implicitHeight + 24)

                Column {
                    id: texts
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - buttons.width - 24
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.label
                        wrapMode: Text.Wrap
                        font.family: Theme.sans
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.label
                    }
                    Text {
                        objectName: "shortcutProblem_" + row.action
                        width: parent.width
                        visible: text !== ""
                        text: row.problem
                        wrapMode: Text.Wrap
                        font.family: Theme.sans
                        font.pixelSize: 12
                        color: Theme.red
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Rectangle {
                        id: recorder
                        objectName: "shortcutRecord_" + row.action
                        width: Math.max(120, caption.implicitWidth + 24)
                        height: 32
                        radius: 8
                        enabled: card.shortcuts.available
                        opacity: enabled ? 1 : 0.45
                        color: row.recording ? Theme.fade(Theme.ac, 0.18) : Theme.fade(Theme.label, 0.06)
                        border.width: 1
                        border.color: row.recording ? Theme.ac : Theme.fade(Theme.label, 0.12)
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: row.accessibleName
                        Accessible.onPressAction: if (ModalScope.allows(recorder)) recorder.press()
                        function press() {
                            recorder.forceActiveFocus(Qt.OtherFocusReason)
                            card.shortcuts.record(row.action)
                        }
                        Keys.onPressed: (event) => {
                            if (row.recording)
                                event.accepted = card.shortcuts.keyPressed(event.key, event.modifiers)
                            else if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                                event.accepted = true
                                recorder.press()
                            }
                        }
                        // While listening, the window's own shortcuts (Ctrl+Z, Ctrl+W) are keys to record.
                        Keys.onShortcutOverride: (event) => event.accepted = row.recording
                        onActiveFocusChanged: if (!activeFocus && row.recording) card.shortcuts.cancelRecording()

                        Text {
                            id: caption
                            anchors.centerIn: parent
                            text: row.buttonText
                            font.family: row.keys !== "" && !row.recording ? Theme.mono : Theme.sans
                            font.pixelSize: 12
                            color: row.recording ? Theme.ac : (row.keys !== "" ? Theme.label : Theme.sub)
                        }
                        FocusRing {}
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: recorder.press()
                        }
                    }
                    DialogButton {
                        objectName: "shortcutClear_" + row.action
                        label: "Clear"
                        colour: Theme.sub
                        enabled: row.keys !== ""
                        opacity: enabled ? 1 : 0.35
                        Accessible.name: "Clear the " + row.label + " shortcut"
                        onActivated: card.shortcuts.clear(row.action)
                    }
                }
            }
        }
    }
}

import QtQuick
import Baylo

// A segmented selector of the edit dialog: one segment per option; the one holding the value is marked.
Rectangle {
    id: box

    property var entry
    property int index: -1
    property var rows
    readonly property look frame: PresetView.editCard(Theme.dark)

    objectName: entry.name
    implicitWidth: entry.controlWidth
    implicitHeight: 34
    radius: 10
    color: frame.fill
    border.color: frame.border
    border.width: 1
    Accessible.role: Accessible.Grouping
    Accessible.name: entry.label

    Row {
        x: 3
        y: 3
        width: box.width - 6
        height: box.height - 6

        Repeater {
            model: box.entry.options

            Rectangle {
                id: segment

                required property var modelData
                readonly property bool selected: box.entry.value === modelData.value
                readonly property look look: PresetView.editSegment(selected, Theme.dark, Theme.minimal)

                objectName: box.entry.name + "_" + modelData.value
                width: parent.width / box.entry.options.length
                height: parent.height
                radius: 8
                color: look.fill
                border.color: look.border
                border.width: look.borderWidth
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.text
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: if (ModalScope.allows(segment)) segment.activate()
                Accessible.onToggleAction: if (ModalScope.allows(segment)) segment.activate()
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                        event.accepted = true
                        segment.activate()
                    }
                }

                function activate() {
                    if (box.enabled)
                        box.rows.set(box.index, segment.modelData.value)
                }

                Behavior on color { ColorAnimation { duration: 180 } }
                Behavior on border.color { ColorAnimation { duration: 180 } }

                Text {
                    anchors.centerIn: parent
                    text: segment.modelData.text
                    font.family: Theme.sans
                    font.pixelSize: 12
                    font.weight: segment.look.strong ? Font.DemiBold : Font.Normal
                    color: segment.look.content
                    Behavior on color { ColorAnimation { duration: 180 } }
                }
                FocusRing {}
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: segment.activate()
                }
            }
        }
    }
}

import QtQuick
import Baylo

// The Dock position: three segments; a click writes the segment's value, selected or not.
Item {
    id: row

    property var entry
    property int index: -1
    property var rows

    implicitHeight: 58 + 24
    Accessible.role: Accessible.Grouping
    Accessible.name: row.entry.label

    Row {
        x: 12
        y: 12
        width: row.width - 24
        spacing: 8

        Repeater {
            model: row.entry.options

            Rectangle {
                id: segment

                required property var modelData
                readonly property bool selected: row.entry.value === modelData.value
                readonly property look look: selected ? Theme.positionSelected : Theme.positionOther

                objectName: "position_" + modelData.value
                width: (parent.width - 16) / 3
                height: 58
                radius: 9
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

                // A segment writes its value, selected or not.
                function activate() {
                    if (row.entry.rowEnabled)
                        row.rows.commit(row.index, segment.modelData.value)
                }

                Behavior on color { ColorAnimation { duration: Theme.fast } }
                Behavior on border.color { ColorAnimation { duration: Theme.fast } }

                Column {
                    anchors.centerIn: parent
                    spacing: 5
                    Glyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "arrowToBar"
                        size: 16
                        rotation: segment.modelData.rotation
                        color: segment.look.content
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: segment.modelData.text
                        font.family: Theme.sans
                        font.pixelSize: 12
                        font.weight: segment.look.strong ? Font.DemiBold : Font.Normal
                        color: segment.look.content
                    }
                }
                FocusRing {}
                MouseArea {
                    anchors.fill: parent
                    enabled: row.entry.rowEnabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: segment.activate()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Baylo

// One half of the auto-hide timing block: header with its "Reset" link, slider, caption line.
Item {
    id: row

    property var entry
    property int index: -1
    property var rows

    implicitHeight: column.implicitHeight + (entry.divider ? 24 : 12)

    Column {
        id: column
        x: 12
        y: row.entry.divider ? 12 : 0
        width: row.width - 24
        spacing: 6

        RowHeader {
            width: parent.width
            icon: row.entry.icon
            label: row.entry.label
            sublabel: row.entry.sublabel

            Text {
                id: reset
                objectName: row.entry.name + "Reset"
                text: "Reset"
                font.family: Theme.sans
                font.pixelSize: 12
                font.weight: Font.Medium
                color: row.entry.rowEnabled ? Theme.ac : Theme.ter
                Accessible.role: Accessible.Link
                Accessible.name: row.entry.label + " reset"
                Accessible.onPressAction: if (ModalScope.allows(reset)) reset.activate()
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                        event.accepted = true
                        reset.activate()
                    }
                }

                function activate() {
                    if (row.entry.rowEnabled)
                        row.rows.reset(row.index)
                }

                FocusRing {
                    inset: -4
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    enabled: row.entry.rowEnabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: reset.activate()
                }
            }
        }

        SettingSlider {
            width: parent.width
            entry: row.entry
            index: row.index
            rows: row.rows
        }

        Item {
            width: parent.width
            height: caption.implicitHeight

            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: row.entry.leftCaption
                font.family: Theme.sans
                font.pixelSize: 10
                color: Theme.ter
            }
            Text {
                id: caption
                objectName: row.entry.name + "Value"
                anchors.horizontalCenter: parent.horizontalCenter
                text: row.entry.valueText
                font.family: Theme.sans
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ac
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.entry.rightCaption
                font.family: Theme.sans
                font.pixelSize: 10
                color: Theme.ter
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Baylo

// A slider row (_slRow): header with the value at its right, the slider under it. The field follows
// the thumb while it moves; the writer runs once, when the change ends.
Item {
    id: row

    property var entry
    property int index: -1
    property var rows

    implicitHeight: column.implicitHeight + 24

    Column {
        id: column
        x: 12
        y: 12
        width: row.width - 24
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(30, texts.implicitHeight)

            IconTile {
                id: tile
                icon: row.entry.icon
                tint: Theme.ac
            }
            Column {
                id: texts
                x: 42
                width: parent.width - x - value.implicitWidth - 8
                spacing: 2
                Text {
                    width: parent.width
                    text: row.entry.label
                    wrapMode: Text.Wrap
                    font.family: Theme.sans
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.label
                }
                Text {
                    width: parent.width
                    text: row.entry.sublabel
                    wrapMode: Text.Wrap
                    font.family: Theme.sans
                    font.pixelSize: 12
                    color: Theme.sub
                }
            }
            Text {
                id: value
                objectName: row.entry.name + "Value"
                anchors.right: parent.right
                text: row.entry.valueText
                font.family: Theme.sans
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.ac
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        SettingSlider {
            width: parent.width
            entry: row.entry
            index: row.index
            rows: row.rows
        }
    }
}

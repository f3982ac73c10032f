import QtQuick
import QtQuick.Controls.Basic
import Baylo

// A slider row: header with the value at its right, the slider under it. The field follows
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

        RowHeader {
            width: parent.width
            icon: row.entry.icon
            label: row.entry.label
            sublabel: row.entry.sublabel

            Text {
                objectName: row.entry.name + "Value"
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

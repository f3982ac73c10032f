import QtQuick
import QtQuick.Controls.Basic
import Baylo

// A switch row: icon tile, label over sublabel, the switch.
Item {
    id: row

    property var entry   // the row of SettingRows
    property int index: -1
    property var rows    // SettingRows, which runs the writer

    implicitHeight: Math.max(texts.implicitHeight, 30) + 24

    IconTile {
        id: tile
        x: 12
        y: 12
        icon: row.entry.icon
        tint: row.entry.iconColour
    }

    RowTexts {
        id: texts
        x: 54
        y: 12
        width: row.width - x - toggle.width - 24
        label: row.entry.label
        sublabel: row.entry.sublabel
        sublabelLineHeight: 1.5
    }

    AccentSwitch {
        id: toggle
        objectName: row.entry.name
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 14
        on: row.entry.value
        enabled: row.entry.rowEnabled
        Accessible.name: row.entry.label
        onToggleRequested: (checked) => row.rows.commit(row.index, checked)
    }
}

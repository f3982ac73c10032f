import QtQuick
import Baylo

// The header line of a slider row: accent icon tile, label and sublabel, and at the right end
// whatever the row puts there (its value, or a "Reset" link).
Item {
    id: header

    property string icon
    property string label
    property string sublabel
    default property alias trailing: end.data

    height: Math.max(30, texts.implicitHeight)

    IconTile {
        icon: header.icon
        tint: Theme.ac
    }
    RowTexts {
        id: texts
        x: 42
        width: header.width - x - end.childrenRect.width - 8
        label: header.label
        sublabel: header.sublabel
    }
    Item {
        id: end
        anchors.right: parent.right
        width: childrenRect.width
        height: childrenRect.height
    }
}

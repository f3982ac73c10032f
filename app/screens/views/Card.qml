import QtQuick
import Baylo

// A card of rows.
Rectangle {
    id: card

    default property alias content: column.data

    implicitHeight: column.implicitHeight
    radius: 14
    color: Theme.card.fill
    border.color: Theme.card.border
    border.width: 1

    Behavior on color { ColorAnimation { duration: Theme.slow } }
    Behavior on border.color { ColorAnimation { duration: Theme.slow } }

    Column {
        id: column
        width: parent.width
    }
}

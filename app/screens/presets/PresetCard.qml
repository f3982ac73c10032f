import QtQuick
import Baylo

// The preset card: one row per preset in list order, hair lines between them.
Rectangle {
    id: card

    property HomeState home
    readonly property look look: PresetView.presetCard(Theme.dark)

    implicitHeight: column.implicitHeight
    radius: 14
    color: look.fill
    border.color: look.border
    border.width: 1
    Accessible.role: Accessible.List
    Accessible.name: "Presets"

    Behavior on color { ColorAnimation { duration: Theme.slow } }
    Behavior on border.color { ColorAnimation { duration: Theme.slow } }

    Column {
        id: column
        width: parent.width

        Repeater {
            model: card.home ? card.home.presets : []

            Item {
                id: slot

                required property var modelData
                required property int index

                width: column.width
                height: row.height

                Rectangle {
                    objectName: "presetSeparator"
                    visible: slot.index > 0
                    x: 16
                    width: parent.width - 16
                    height: 0.5
                    color: card.look.caption
                    Behavior on color { ColorAnimation { duration: Theme.slow } }
                }
                PresetRow {
                    id: row
                    width: parent.width
                    preset: slot.modelData
                    home: card.home
                }
            }
        }
    }
}

import QtQuick
import Baylo

// One card of settings rows, drawn from the row table: each row by its kind, a divider between rows,
// faded while its switch is off, faded and locked in Minimal mode where the table says so.
Card {
    id: card

    property HomeState state
    property alias cardName: rowTable.card

    signal spacerInfoRequested()

    SettingRows {
        id: rowTable
        home: card.state
    }

    Repeater {
        model: rowTable

        Item {
            id: slot

            required property var model
            required property int index

            width: card.width
            height: loader.height

            Divider {
                visible: slot.model.divider
                width: parent.width
            }

            Loader {
                id: loader
                objectName: slot.model.name + "Slot"
                width: parent.width
                opacity: slot.model.locked || slot.model.dimmed ? Theme.dimOpacity : 1
                enabled: !slot.model.locked
                sourceComponent: {
                    switch (slot.model.kind) {
                    case "switch": return switchRow
                    case "slider": return sliderRow
                    case "timing": return timingRow
                    case "spacer": return spacerRow
                    case "position": return positionRow
                    case "effect": return effectRow
                    }
                    return null
                }

                Behavior on opacity { NumberAnimation { duration: slot.model.fade } }
            }

            Component {
                id: switchRow
                SwitchRow { entry: slot.model; index: slot.index; rows: rowTable }
            }
            Component {
                id: sliderRow
                SliderRow { entry: slot.model; index: slot.index; rows: rowTable }
            }
            Component {
                id: timingRow
                TimingRow { entry: slot.model; index: slot.index; rows: rowTable }
            }
            Component {
                id: spacerRow
                SpacerRow {
                    entry: slot.model
                    index: slot.index
                    rows: rowTable
                    onInfoRequested: card.spacerInfoRequested()
                }
            }
            Component {
                id: positionRow
                PositionSelector { entry: slot.model; index: slot.index; rows: rowTable }
            }
            Component {
                id: effectRow
                EffectSegments { entry: slot.model; index: slot.index; rows: rowTable }
            }
        }
    }
}

import QtQuick
import Qt.labs.qmlmodels
import Baylo

// A card's settings rows, drawn from the row table: each row by its kind, a divider between rows, faded while
// its switch is off, faded and locked in Minimal mode where the table says so.
Column {
    id: list

    property HomeScreen screen
    property alias cardName: rowTable.card

    signal spacerInfoRequested()

    SettingRows {
        id: rowTable
        screen: list.screen
    }

    // A row's place in the card: the divider above it, and the fading and locking of the row.
    component RowSlot: Item {
        id: slot

        required property var model
        required property int index
        default property alias row: holder.data

        height: holder.height

        Divider {
            visible: slot.model.divider
            width: parent.width
        }

        Item {
            id: holder
            objectName: slot.model.name + "Slot"
            width: parent.width
            height: children.length > 0 ? children[0].height : 0
            opacity: slot.model.locked || slot.model.dimmed ? Theme.dimOpacity : 1
            enabled: !slot.model.locked

            Behavior on opacity { NumberAnimation { duration: slot.model.fade } }
        }
    }

    Repeater {
        model: rowTable

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: "switch"
                RowSlot {
                    id: switchSlot
                    width: list.width
                    SwitchRow { width: parent.width; entry: switchSlot.model; index: switchSlot.index; rows: rowTable }
                }
            }
            DelegateChoice {
                roleValue: "slider"
                RowSlot {
                    id: sliderSlot
                    width: list.width
                    SliderRow { width: parent.width; entry: sliderSlot.model; index: sliderSlot.index; rows: rowTable }
                }
            }
            DelegateChoice {
                roleValue: "timing"
                RowSlot {
                    id: timingSlot
                    width: list.width
                    TimingRow { width: parent.width; entry: timingSlot.model; index: timingSlot.index; rows: rowTable }
                }
            }
            DelegateChoice {
                roleValue: "spacer"
                RowSlot {
                    id: spacerSlot
                    width: list.width
                    SpacerRow {
                        width: parent.width
                        entry: spacerSlot.model
                        index: spacerSlot.index
                        rows: rowTable
                        onInfoRequested: list.spacerInfoRequested()
                    }
                }
            }
            DelegateChoice {
                roleValue: "position"
                RowSlot {
                    id: positionSlot
                    width: list.width
                    PositionSelector { width: parent.width; entry: positionSlot.model; index: positionSlot.index; rows: rowTable }
                }
            }
            DelegateChoice {
                roleValue: "effect"
                RowSlot {
                    id: effectSlot
                    width: list.width
                    EffectSegments { width: parent.width; entry: effectSlot.model; index: effectSlot.index; rows: rowTable }
                }
            }
        }
    }
}

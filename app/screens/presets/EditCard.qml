import QtQuick
import Qt.labs.qmlmodels
import Baylo

// One card of the edit dialog under its heading, drawn from the row table: label on the left, control
// on the right (the icon-size block spans the card), hair lines between rows, dimmed rows inert.
Column {
    id: section

    property alias card: rowTable.card
    property alias editModel: rowTable.model
    readonly property look look: PresetView.editCard(Theme.dark)

    spacing: 8

    // A row's place in the card: the hair line above it, and the dimming of the row.
    component RowSlot: Item {
        id: slot

        required property var model
        required property int index
        default property alias row: holder.data
        property color lineColour

        height: holder.height

        Rectangle {
            visible: slot.model.divider
            x: 14
            width: parent.width - 14
            height: 0.5
            color: slot.lineColour
        }

        Item {
            id: holder
            objectName: slot.model.name + "Row"
            width: parent.width
            height: children.length > 0 ? children[0].height : 0
            opacity: slot.model.dimmed ? 0.32 : 1
            enabled: !slot.model.dimmed
            Behavior on opacity { NumberAnimation { duration: 180 } }
        }
    }

    // Label on the left, the control on the right.
    component LabelledRow: Item {
        id: labelled

        property var entry
        default property alias control: controlBox.data

        // Whole pixels, so rows further down do not land between pixels.
        implicitHeight: Math.ceil(Math.max(label.implicitHeight, controlBox.height)) + 20

        Text {
            id: label
            x: 12
            anchors.verticalCenter: controlBox.verticalCenter
            width: controlBox.x - x - 8
            text: labelled.entry.label
            wrapMode: Text.Wrap
            font.family: Theme.sans
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.label
        }
        Item {
            id: controlBox
            anchors.right: parent.right
            anchors.rightMargin: 10
            y: Math.round(Math.max(10, (label.implicitHeight - height) / 2 + 10))
            width: children.length > 0 ? children[0].width : 0
            height: children.length > 0 ? children[0].height : 0
        }
    }

    EditPresetRows {
        id: rowTable
    }

    Text {
        leftPadding: 4
        text: rowTable.title
        font.family: Theme.sans
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 0.9
        font.capitalization: Font.AllUppercase
        color: Theme.sub
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        width: parent.width
        height: rows.implicitHeight
        radius: 12
        color: section.look.fill
        border.color: section.look.border
        border.width: 1

        Column {
            id: rows
            width: parent.width

            Repeater {
                model: rowTable

                delegate: DelegateChooser {
                    role: "kind"

                    DelegateChoice {
                        roleValue: "segments"
                        RowSlot {
                            id: slot
                            width: rows.width
                            lineColour: section.look.caption
                            LabelledRow {
                                width: parent.width
                                entry: slot.model
                                EditSegments { entry: slot.model; index: slot.index; rows: rowTable }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: "switch"
                        RowSlot {
                            id: slot
                            width: rows.width
                            lineColour: section.look.caption
                            LabelledRow {
                                width: parent.width
                                entry: slot.model
                                // 80 % of a full switch; the settings rows show theirs at 82 %.
                                AccentSwitch {
                                    objectName: slot.model.name
                                    trackWidth: 41
                                    on: slot.model.value
                                    Accessible.name: slot.model.label
                                    onToggleRequested: (checked) => rowTable.set(slot.index, checked)
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: "slider"
                        RowSlot {
                            id: slot
                            width: rows.width
                            lineColour: section.look.caption
                            LabelledRow {
                                width: parent.width
                                entry: slot.model
                                Column {
                                    spacing: 0
                                    EditSlider {
                                        objectName: slot.model.name
                                        width: slot.model.controlWidth
                                        from: slot.model.min
                                        to: slot.model.max
                                        stepSize: slot.model.step
                                        source: slot.model.sliderValue
                                        Accessible.name: slot.model.label
                                        onUserMoved: (value) => rowTable.set(slot.index, value)
                                        onUserChose: (value) => rowTable.set(slot.index, value)
                                    }
                                    Text {
                                        objectName: slot.model.name + "Caption"
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: slot.model.caption
                                        font.family: Theme.sans
                                        font.pixelSize: 10
                                        font.weight: Font.Medium
                                        color: Theme.ac
                                    }
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: "sizeBlock"
                        RowSlot {
                            id: slot
                            width: rows.width
                            lineColour: section.look.caption
                            Column {
                                width: parent.width
                                topPadding: 12
                                bottomPadding: 10
                                leftPadding: 12
                                rightPadding: 12
                                spacing: 2
                                Item {
                                    width: parent.width - 24
                                    height: Math.max(blockLabel.implicitHeight, blockValue.implicitHeight)
                                    Text {
                                        id: blockLabel
                                        text: slot.model.label
                                        font.family: Theme.sans
                                        font.pixelSize: 13
                                        font.weight: Font.Medium
                                        color: Theme.label
                                    }
                                    Text {
                                        id: blockValue
                                        objectName: slot.model.name + "Value"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: slot.model.caption
                                        font.family: Theme.sans
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                        color: Theme.ac
                                    }
                                }
                                EditSlider {
                                    objectName: slot.model.name
                                    width: parent.width - 24
                                    from: slot.model.min
                                    to: slot.model.max
                                    stepSize: slot.model.step
                                    source: slot.model.sliderValue
                                    Accessible.name: slot.model.label
                                    onUserMoved: (value) => rowTable.set(slot.index, value)
                                    onUserChose: (value) => rowTable.set(slot.index, value)
                                }
                                Text {
                                    objectName: slot.model.name + "Caption"
                                    width: parent.width - 24
                                    horizontalAlignment: Text.AlignHCenter
                                    text: slot.model.note
                                    font.family: Theme.sans
                                    font.pixelSize: 10
                                    font.weight: Font.Medium
                                    color: Theme.ac
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

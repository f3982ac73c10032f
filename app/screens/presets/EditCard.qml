import QtQuick
import Qt.labs.qmlmodels
import Baylo

// One card of the edit dialog under its heading, drawn from the row table: label on the left, control
// on the right (the icon-size block and the choice chips span the card), hair lines between rows, dimmed rows
// inert. A collapsible card shows its rows once its heading is pressed.
Column {
    id: section

    property alias card: rowTable.card
    property alias editModel: rowTable.model
    property bool collapsible: false
    property bool open: !collapsible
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

        Column {
            id: label
            x: 12
            anchors.verticalCenter: controlBox.verticalCenter
            width: controlBox.x - x - 8
            Text {
                width: parent.width
                text: labelled.entry.label
                wrapMode: Text.Wrap
                font.family: Theme.sans
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.label
            }
            AbsentNote { entry: labelled.entry }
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

    // Under a label: the preset does not hold this setting, so loading it leaves the Dock's value alone.
    component AbsentNote: Text {
        property var entry
        objectName: entry.name + "Absent"
        width: parent.width
        visible: entry.absent === true
        text: "Not in this preset: loading leaves it as it is"
        wrapMode: Text.Wrap
        font.family: Theme.sans
        font.pixelSize: 10
        color: Theme.sub
    }

    // A row of the setting's choices as chips, under its label or, for keys, under the row above.
    component ChipsBlock: Column {
        id: block
        property var entry
        property int index: -1
        property bool multiple: false
        topPadding: multiple ? 0 : 12
        bottomPadding: 12
        leftPadding: 12
        rightPadding: 12
        spacing: 2
        ChoiceChips {
            width: block.width - 24
            title: block.entry.label
            namePrefix: block.entry.name
            multiple: block.multiple
            options: block.entry.options
            onPicked: (value) => rowTable.set(block.index, value)
        }
        AbsentNote { width: block.width - 24; entry: block.entry }
    }

    EditPresetRows {
        id: rowTable
    }

    Text {
        leftPadding: 4
        visible: !section.collapsible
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

    // The heading of a collapsible card, as a button.
    Rectangle {
        id: opener
        objectName: section.objectName + "Toggle"
        visible: section.collapsible
        width: parent.width
        height: 30
        radius: 8
        color: "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: rowTable.title
        Accessible.checkable: true
        Accessible.checked: section.open
        Accessible.onPressAction: if (ModalScope.allows(opener)) section.open = !section.open
        Accessible.onToggleAction: if (ModalScope.allows(opener)) section.open = !section.open
        activeFocusOnTab: visible
        Keys.onPressed: (event) => {
            if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                event.accepted = true
                section.open = !section.open
            }
        }
        Text {
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            text: rowTable.title
            font.family: Theme.sans
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 0.9
            font.capitalization: Font.AllUppercase
            color: Theme.sub
        }
        Glyph {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: "chevronDown"
            size: 14
            color: Theme.sub
            rotation: section.open ? 180 : 0
        }
        FocusRing {}
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: section.open = !section.open
        }
    }

    Rectangle {
        visible: section.open
        width: parent.width
        height: rows.implicitHeight
        radius: 12
        color: section.look.fill
        border.color: section.look.border
        border.width: 1

        Column {
            id: rows
            width: parent.width

            // A closed card makes no rows.
            Repeater {
                model: section.open ? rowTable : null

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
                        roleValue: "chips"
                        RowSlot {
                            id: slot
                            width: rows.width
                            lineColour: section.look.caption
                            ChipsBlock { width: parent.width; entry: slot.model; index: slot.index }
                        }
                    }
                    DelegateChoice {
                        roleValue: "keyChips"
                        RowSlot {
                            id: slot
                            width: rows.width
                            lineColour: section.look.caption
                            ChipsBlock { width: parent.width; entry: slot.model; index: slot.index; multiple: true }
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

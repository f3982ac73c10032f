import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Baylo

// The edit-preset dialog: the name, the preset's items (read-only), four cards of every tweak (the last one closed until opened), "Fill from
// current Dock", Cancel and Save. It works on the host's EditPresetModel; Save hands it back, anything else
// cancels. The frame is at most 380 wide, 20 from the window's sides and 40 from its top and bottom; only the
// middle scrolls.
Popup {
    id: dialog

    property DialogHost host
    // Lists the preset's items above its settings.
    property PresetItemsModel presetItems
    // The preset's local values while the dialog is open; the host's caller owns it.
    property var model: null
    property bool waiting: false
    readonly property look frame: PresetView.editFrame(Theme.dark)
    readonly property look saveLook: PresetView.editSave(Theme.dark, Theme.minimal)
    readonly property look cancelLook: PresetView.editCancel(Theme.dark)
    readonly property look fillLook: PresetView.editFill(Theme.minimal)

    objectName: "editPresetDialog"
    parent: T.Overlay.overlay
    width: Math.min(380, (parent ? parent.width : 400) - 40)
    height: Math.min((parent ? parent.height : 860) - 80, top.height + middle.contentHeight + bottom.height)
    x: ((parent ? parent.width : 400) - width) / 2
    y: ((parent ? parent.height : 860) - height) / 2
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0

    // The model is let go of before the answer, after which its owner discards it.
    function finish(saved) {
        if (!waiting)
            return
        waiting = false
        model = null
        close()
        host.answerEditPreset(saved)
    }

    // Called for each of the host's edit requests.
    function ask(model) {
        dialog.model = model
        dialog.waiting = true
        // The name field is filled once per opening; after that only the user changes it.
        nameField.text = model ? model.name : ""
        middle.contentY = 0
        dialog.open()
    }
    onClosed: finish(false)

    // Only its own controls take accessibility actions while it is open; the page behind holds still.
    onVisibleChanged: visible ? ModalScope.opened(contentItem) : ModalScope.closed(contentItem)
    Component.onDestruction: ModalScope.closed(contentItem)

    T.Overlay.modal: Rectangle { color: "#66000000" }

    background: Rectangle {
        objectName: "editPresetFrame"
        radius: 18
        color: dialog.frame.fill
        border.color: dialog.frame.border
        border.width: 1
    }

    // A full-width box of the dialog: Fill from current Dock, Cancel, Save.
    component BoxButton: Rectangle {
        id: boxButton
        property string label
        property var look
        property int textSize: 14
        property int textWeight: Font.Medium
        signal activated()
        implicitHeight: 42
        radius: 10
        color: look.fill
        border.color: look.border
        border.width: look.borderWidth
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (ModalScope.allows(boxButton)) boxButton.activated()
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                event.accepted = true
                boxButton.activated()
            }
        }
        Text {
            anchors.centerIn: parent
            text: boxButton.label
            font.family: Theme.sans
            font.pixelSize: boxButton.textSize
            font.weight: boxButton.textWeight
            color: boxButton.look.content
        }
        FocusRing {}
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: boxButton.activated()
        }
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Column {
            id: top
            width: parent.width
            padding: 18
            bottomPadding: 14
            spacing: 14

            Text {
                id: title
                text: "Edit Preset"
                font.family: Theme.sans
                font.pixelSize: 17
                font.weight: Font.Bold
                color: Theme.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PresetTextField {
                id: nameField
                objectName: "editNameField"
                width: top.width - 36
                hint: "Preset name…"
                onEdited: (text) => { if (dialog.model) dialog.model.name = text }
            }
        }

        // Tab moves the focus through the cards; the control that takes it scrolls into view.
        Connections {
            target: dialog.opened ? middle.Window.window : null
            function onActiveFocusItemChanged() {
                const item = middle.Window.window.activeFocusItem
                let inside = false
                for (let p = item; p && !inside; p = p.parent)
                    inside = p === cards
                if (!inside)
                    return
                const top = item.mapToItem(cards, 0, 0).y
                middle.contentY = Rules.scrollToReveal(middle.contentY, middle.height, middle.contentHeight, top,
                                                       item.height, 12)
            }
        }

        Flickable {
            id: middle
            objectName: "editMiddle"
            anchors.top: top.bottom
            anchors.bottom: bottom.top
            width: parent.width
            contentWidth: width
            contentHeight: cards.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: cards
                x: 18
                width: middle.width - 36
                bottomPadding: 16
                spacing: 16

                PresetItemsList {
                    readonly property PresetItemsRevision revision: dialog.model && dialog.presetItems
                                                                    ? dialog.presetItems.revisionOf(dialog.model.presetId)
                                                                    : null
                    objectName: "editPresetItems"
                    width: cards.width
                    model: revision ? dialog.presetItems.contents(dialog.model.presetId, revision.value) : ({})
                }

                Repeater {
                    model: 4
                    EditCard {
                        required property int index
                        objectName: "editCard" + index
                        width: cards.width
                        card: index
                        editModel: dialog.model
                        // The settings most presets never set stay out of the way until asked for.
                        collapsible: index === 3
                    }
                }

                BoxButton {
                    objectName: "fillFromDock"
                    width: cards.width
                    label: "↺  Fill from current Dock"
                    look: dialog.fillLook
                    radius: 12
                    textSize: 13
                    onActivated: if (dialog.model) dialog.model.fillFromDock()
                }
            }
        }

        Column {
            id: bottom
            anchors.bottom: parent.bottom
            width: parent.width

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.fade(Theme.sep, 0.4)
            }
            Row {
                x: 18
                topPadding: 14
                bottomPadding: 18
                spacing: 10

                BoxButton {
                    objectName: "editCancel"
                    width: (bottom.width - 46) / 2
                    label: "Cancel"
                    look: dialog.cancelLook
                    onActivated: dialog.finish(false)
                }
                BoxButton {
                    objectName: "editSave"
                    width: (bottom.width - 46) / 2
                    label: "Save"
                    look: dialog.saveLook
                    textWeight: Font.DemiBold
                    onActivated: dialog.finish(true)
                }
            }
        }
    }
}

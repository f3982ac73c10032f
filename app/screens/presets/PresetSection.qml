import QtQuick
import Baylo

// The presets' place on the main page: the label, the preset card (only when there are presets), then
// the save button. The name and edit dialogs it starts live here too; they show over the whole window.
Column {
    id: section
    property HomeScreen screen

    objectName: "presetSection"
    spacing: 8

    Item {
        width: parent.width
        height: presetsLabel.implicitHeight

        SectionLabel {
            id: presetsLabel
            objectName: "presetsLabel"
            text: "Presets"
        }
        // A preset file from another Mac, or from `baylo preset export`.
        Text {
            id: importLink
            objectName: "importPresetButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: "Import…"
            font.family: Theme.sans
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.ac
            opacity: section.screen && section.screen.gate.busy ? 0.4 : (importArea.containsMouse ? 0.75 : 1)
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Import a preset"
            Accessible.onPressAction: if (ModalScope.allows(importLink)) importLink.activate()
            Keys.onPressed: (event) => {
                if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                    event.accepted = true
                    importLink.activate()
                }
            }
            // Into the list at its first row, wherever it is scrolled to.
            Keys.onTabPressed: (event) => {
                event.accepted = presetCard.visible && Rules.tabStep(event.key, event.modifiers) > 0
                if (event.accepted)
                    presetCard.focusRow(0, true)
            }

            function activate() {
                if (section.screen && !section.screen.gate.busy)
                    section.screen.actions.importPreset()
            }

            FocusRing {
                inset: -4
            }
            MouseArea {
                id: importArea
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: importLink.activate()
            }
        }
    }

    PresetCard {
        id: presetCard
        objectName: "presetCard"
        width: parent.width
        screen: section.screen
        visible: section.screen && section.screen.presets.items.length > 0
        onTabbedOut: (forward) => {
            if (forward)
                saveButton.forceActiveFocus(Qt.TabFocusReason)
            else
                importLink.forceActiveFocus(Qt.BacktabFocusReason)
        }
    }

    GlowSaveButton {
        id: saveButton
        objectName: "savePresetButton"
        width: parent.width
        screen: section.screen
        // Into the list at its last row.
        function enterListFromBelow(event) {
            event.accepted = presetCard.visible && Rules.tabStep(event.key, event.modifiers) < 0
            if (event.accepted)
                presetCard.focusRow(section.screen.presets.items.length - 1, false)
        }
        Keys.onTabPressed: (event) => saveButton.enterListFromBelow(event)
        Keys.onBacktabPressed: (event) => saveButton.enterListFromBelow(event)
    }

    // Both dialogs are built on their first request, then kept.
    property NameDialog nameDialog: null
    property EditPresetDialog editDialog: null
    Component { id: nameComponent; NameDialog { host: section.screen.dialogs } }
    Component { id: editComponent; EditPresetDialog { host: section.screen.dialogs; presetItems: section.screen.presetItems } }
    Connections {
        target: section.screen ? section.screen.dialogs : null
        function onNameRequested() {
            if (!section.nameDialog)
                section.nameDialog = nameComponent.createObject(section)
            section.nameDialog.ask()
        }
        function onEditPresetRequested(model) {
            if (!section.editDialog)
                section.editDialog = editComponent.createObject(section)
            section.editDialog.ask(model)
        }
    }
}

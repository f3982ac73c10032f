import QtQuick
import Baylo

// The presets' place on the main page: the label, the preset card (only when there are presets), then
// the save button. The name and edit dialogs it starts live here too; they show over the whole window.
Column {
    id: section

    property HomeState home
    property HomeScreen screen

    objectName: "presetSection"
    spacing: 8

    SectionLabel {
        objectName: "presetsLabel"
        text: "Presets"
    }

    PresetCard {
        objectName: "presetCard"
        width: parent.width
        home: section.home
        visible: section.home && section.home.presets.length > 0
    }

    GlowSaveButton {
        objectName: "savePresetButton"
        width: parent.width
        home: section.home
    }

    NameDialog {
        host: section.screen ? section.screen.dialogs : null
    }
    EditPresetDialog {
        host: section.screen ? section.screen.dialogs : null
    }
}

import QtQuick
import Baylo

// The presets' place on the main page: the label, the preset list (only when there are presets),
// then the save button. The preset screens provide the list and the button; until then this holds
// their places and does nothing.
Column {
    id: section

    property HomeState state
    property HomeScreen screen

    objectName: "presetSection"
    spacing: 8

    SectionLabel {
        objectName: "presetsLabel"
        text: "Presets"
    }

    Item {
        id: presetListPlace
        objectName: "presetListPlace"
        width: parent.width
        height: 0
        visible: false
    }

    Item {
        id: saveButtonPlace
        objectName: "saveButtonPlace"
        width: parent.width
        height: 0
    }
}

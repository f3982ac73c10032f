import QtQuick
import Baylo

// A titled row of choices as chips: one chosen among them, or with `multiple` each on or off by itself. A chip's
// objectName is the row's `namePrefix`, "_" and its value.
Column {
    id: chips

    property string title
    property string namePrefix
    // Each {text, value, checked}; `enabled` false shows a chip that cannot be chosen.
    property var options: []
    property bool multiple: false
    // False: the row is faded and takes nothing (an operation is running).
    property bool active: true

    signal picked(string value)

    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Text {
        text: chips.title
        font.family: Theme.sans
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.ter
    }
    Flow {
        width: parent.width
        spacing: 4
        // By count, so that new options (the same choices, marked anew) keep their chips and the focus.
        Repeater {
            model: chips.options.length
            Rectangle {
                id: option
                required property int index
                readonly property var modelData: chips.options[index] || ({})
                readonly property bool selected: modelData.checked === true
                readonly property bool choosable: chips.active && modelData.enabled !== false
                function choose() { if (choosable) chips.picked(String(modelData.value)) }
                objectName: chips.namePrefix + "_" + modelData.value
                width: optionText.implicitWidth + 18
                height: 26
                radius: 7
                color: selected ? Theme.ac : Theme.fade(Theme.ac, 0.10)
                opacity: choosable ? 1 : Theme.dimOpacity
                Accessible.role: chips.multiple ? Accessible.CheckBox : Accessible.RadioButton
                Accessible.name: modelData.text
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: if (ModalScope.allows(option)) option.choose()
                Accessible.onToggleAction: if (ModalScope.allows(option)) option.choose()
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                        event.accepted = true
                        option.choose()
                    }
                }
                Text {
                    id: optionText
                    anchors.centerIn: parent
                    text: option.modelData.text
                    font.family: Theme.sans
                    font.pixelSize: 12
                    font.weight: option.selected ? Font.DemiBold : Font.Normal
                    color: option.selected ? "white" : Theme.label
                }
                FocusRing {}
                MouseArea {
                    anchors.fill: parent
                    cursorShape: option.choosable ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: option.choose()
                }
            }
        }
    }
}

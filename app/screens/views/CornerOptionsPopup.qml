import QtQuick
import QtQuick.Controls.Basic
import Baylo

// A hot corner's menu beside its button: what the corner does, and the keys that must be held for it. Each
// choice is one write.
Popup {
    id: popup

    property HotCorners corners
    property int corner: -1
    property string title
    // Counts the model's changes, so that the choices are asked for again.
    property int revision: 0
    // Opened from the keyboard: the focus goes back to the corner's button when the menu closes.
    property Item returnFocusTo: null

    objectName: "cornerOptions"
    // Kept inside the window: a bottom corner near the window's edge opens its menu above itself.
    margins: 8
    width: 300
    padding: 12
    modal: false
    focus: true
    background: Rectangle {
        radius: 12
        color: Theme.layer0
        border.color: Theme.sep
        border.width: 1
    }

    Connections {
        target: popup.corners
        function onDataChanged() { popup.revision++ }
    }

    onClosed: {
        if (returnFocusTo)
            returnFocusTo.forceActiveFocus(Qt.TabFocusReason)
        returnFocusTo = null
    }

    function openFor(button, corner, title, byKeyboard) {
        popup.returnFocusTo = byKeyboard ? button : null
        popup.parent = button
        const left = button.mapToItem(null, 0, 0).x
        popup.x = Math.max(16 - left, Math.min(0, button.Window.width - 16 - left - popup.width))
        popup.y = button.height + 4
        popup.corner = corner
        popup.title = title
        popup.revision++
        popup.open()
    }

    Column {
        width: popup.availableWidth
        spacing: 12

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: popup.title
            font.family: Theme.sans
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ChoiceChips {
            width: parent.width
            title: "When the pointer reaches the corner"
            namePrefix: "cornerAction"
            active: popup.corners && popup.revision >= 0 ? popup.corners.screen && !popup.corners.screen.gate.busy : false
            options: popup.corners && popup.revision >= 0 ? popup.corners.actionChoices(popup.corner) : []
            onPicked: (value) => popup.corners.chooseAction(popup.corner, value)
        }
        ChoiceChips {
            width: parent.width
            title: "Only while these keys are held"
            namePrefix: "cornerKey"
            multiple: true
            active: popup.corners && popup.revision >= 0 ? popup.corners.screen && !popup.corners.screen.gate.busy : false
            options: popup.corners && popup.revision >= 0 ? popup.corners.keyChoices(popup.corner) : []
            onPicked: (value) => popup.corners.toggleKey(popup.corner, value)
        }
    }
}

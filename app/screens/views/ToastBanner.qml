import QtQuick
import Baylo

// The toast banner: the current toast's icon and text.
Rectangle {
    id: banner

    property HomeScreen screen
    readonly property bool err: screen ? screen.toasts.error : false
    readonly property look look: err ? Theme.toastErr : Theme.toastInfo
    // With a second action both go on a row of their own under the message.
    readonly property bool twoActions: screen ? screen.toasts.secondAction !== "" : false

    implicitHeight: Math.max(text.implicitHeight, 14) + 20 + (twoActions ? actionRow.height + 8 : 0)
    radius: 12
    color: look.fill
    border.color: look.border
    border.width: 1
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text.text

    Behavior on color { ColorAnimation { duration: Theme.slow } }
    Behavior on border.color { ColorAnimation { duration: Theme.slow } }

    Glyph {
        id: icon
        x: 12
        y: 10 + Math.max(0, (Math.min(text.implicitHeight, 18) - 14) / 2)
        name: banner.err ? "alertCircle" : "checkCircle"
        size: 14
        color: banner.look.content
    }
    Text {
        id: text
        objectName: "toastText"
        x: icon.x + icon.width + 8
        y: 10
        width: banner.width - x - 12 - (action.visible && !banner.twoActions ? action.width + 8 : 0)
        text: banner.screen ? banner.screen.toasts.message : ""
        wrapMode: Text.Wrap
        font.family: Theme.sans
        font.pixelSize: 12
        font.weight: Font.Medium
        color: banner.look.caption
        Behavior on color { ColorAnimation { duration: Theme.slow } }
    }
    // The toast's actions ("Undo", and a rule's pause); what they do is decided in HomeActions.
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: banner.twoActions ? text.y + Math.max(text.implicitHeight, 14) + 8 : (banner.height - height) / 2
        spacing: 6
        LogButton {
            id: action
            objectName: banner.objectName + "Action"
            visible: label !== ""
            label: banner.screen ? banner.screen.toasts.action : ""
            Accessible.name: label !== "" ? label : "Toast action"
            onActivated: banner.screen.actions.triggerToastAction()
        }
        LogButton {
            objectName: banner.objectName + "SecondAction"
            visible: label !== ""
            label: banner.screen ? banner.screen.toasts.secondAction : ""
            Accessible.name: label !== "" ? label : "Second toast action"
            onActivated: banner.screen.actions.triggerToastSecondAction()
        }
    }
}

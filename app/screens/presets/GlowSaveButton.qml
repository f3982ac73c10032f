import QtQuick
import Baylo

// "Save Current Dock as Preset". In the dark scheme its outline and two shadows breathe
// with the pulse; in the light one it is solid accent over one shadow. Taps are ignored while busy.
Item {
    id: button

    property HomeScreen screen
    readonly property bool busy: screen ? screen.gate.busy : false
    readonly property glowLook look: PresetView.glowSave(screen ? screen.pulse : 0, Theme.dark, Theme.minimal)

    implicitHeight: 48
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: if (ModalScope.allows(button)) button.activate()
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
            event.accepted = true
            button.activate()
        }
    }

    // Every way to press it comes here.
    function activate() {
        if (!button.busy)
            button.screen.actions.savePreset()
    }

    // A shadow is a glow of the box's shape, grown or shrunk by its spread and moved down by dy. Its
    // picture is painted once; the pulse moves only its opacity.
    component BoxShadow: BoxGlow {
        property shadow shadow
        x: -shadow.spread - glowRadius
        y: -shadow.spread - glowRadius + shadow.dy
        width: button.width + 2 * (shadow.spread + glowRadius)
        height: button.height + 2 * (shadow.spread + glowRadius)
        glowRadius: shadow.blur / 2
        boxRadius: 14 + shadow.spread
        colour: shadow.colour
        opacity: shadow.colour.a
        visible: opacity > 0
    }

    BoxShadow {
        objectName: "saveShadowFar"
        shadow: button.look.far
    }
    BoxShadow {
        objectName: "saveShadowNear"
        shadow: button.look.near
    }

    Rectangle {
        id: box
        objectName: "saveButtonBox"
        anchors.fill: parent
        radius: 14
        color: button.look.fill
        border.color: button.look.border
        border.width: button.look.borderWidth
        Behavior on color { ColorAnimation { duration: Theme.slow } }
    }

    Row {
        anchors.centerIn: parent
        spacing: 8
        Glyph {
            anchors.verticalCenter: parent.verticalCenter
            name: "bookmarkPlus"
            size: 16
            color: button.look.content
            Behavior on color { ColorAnimation { duration: Theme.slow } }
        }
        Text {
            id: label
            objectName: "saveButtonText"
            anchors.verticalCenter: parent.verticalCenter
            text: "Save Current Dock as Preset"
            font.family: Theme.sans
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.letterSpacing: 0.1
            color: button.look.content
            Behavior on color { ColorAnimation { duration: Theme.slow } }
        }
    }
    FocusRing {
        radius: 16
    }
    MouseArea {
        anchors.fill: parent
        enabled: !button.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activate()
    }
}

import QtQuick
import Baylo

// The mode card: which mode the Dock is in, a switch in progress or the Dock settling, and the two
// tabs that switch modes. Its colours slide with the switch animation and breathe with the pulse.
Item {
    id: card

    property HomeScreen screen

    readonly property bool busy: screen ? screen.gate.busy : false
    readonly property bool heldByAnother: screen ? screen.gate.heldByAnother : false
    readonly property bool minimal: screen ? screen.dock.minimal : false
    readonly property bool stabilizing: screen ? screen.dock.stabilizing : false
    readonly property modeCardLook look: Theme.modeCard(screen ? screen.dock.easedSwitchProgress : 0, screen ? screen.pulse : 0, Theme.dark)

    objectName: "modeCard"
    implicitHeight: content.implicitHeight + 32
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    // The frame trails the switch and fades on a scheme change.
    property color frameFrom: look.gradientFrom
    property color frameTo: look.gradientTo
    property color frameBorder: look.border
    Behavior on frameFrom { ColorAnimation { duration: Theme.slow } }
    Behavior on frameTo { ColorAnimation { duration: Theme.slow } }
    Behavior on frameBorder { ColorAnimation { duration: Theme.slow } }

    GradientFrame {
        anchors.fill: parent
        from: card.frameFrom
        to: card.frameTo
        border: card.frameBorder
        borderWidth: card.look.borderWidth
        radius: 16
    }

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 16

        Row {
            spacing: 14

            Rectangle {
                id: ring
                objectName: "modeRing"
                width: 44
                height: 44
                radius: 22
                color: card.look.ringFill
                border.color: card.look.ringStroke
                border.width: 1.2

                Spinner {
                    objectName: "modeSpinner"
                    anchors.centerIn: parent
                    visible: card.busy
                    size: 20
                    color: card.look.accent
                }
                Glyph {
                    anchors.centerIn: parent
                    visible: !card.busy
                    name: card.minimal ? "layersOff" : "layers"
                    size: 20
                    color: card.look.accent
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    id: title
                    objectName: "modeTitle"
                    text: Rules.modeCardTitle(card.busy, card.minimal)
                    font.family: Theme.sans
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    font.letterSpacing: -0.3
                    color: Theme.label
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    id: subtitle
                    objectName: "modeSubtitle"
                    text: Rules.modeCardSubtitle(card.busy, card.heldByAnother, card.stabilizing, card.minimal)
                    font.family: Theme.sans
                    font.pixelSize: 12
                    color: card.look.subtitle
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Rectangle {
            id: strip
            width: parent.width
            height: 40
            radius: 10
            color: card.look.stripFill
            border.color: card.look.stripBorder
            border.width: Theme.dark ? 0 : 1

            Row {
                anchors.fill: parent
                anchors.margins: 3
                ModeTab {
                    objectName: "normalTab"
                    width: parent.width / 2
                    height: parent.height
                    label: "Normal"
                    icon: "layers"
                    selected: !card.minimal
                    minimal: card.minimal
                    reacts: Rules.modeTabReacts(false, card.minimal, card.busy, card.stabilizing)
                    onActivated: card.screen.actions.switchToNormal()
                }
                ModeTab {
                    objectName: "minimalTab"
                    width: parent.width / 2
                    height: parent.height
                    label: "Minimal"
                    icon: "layersOff"
                    selected: card.minimal
                    minimal: card.minimal
                    reacts: Rules.modeTabReacts(true, card.minimal, card.busy, card.stabilizing)
                    onActivated: card.screen.actions.switchToMinimal()
                }
            }
        }
    }
}

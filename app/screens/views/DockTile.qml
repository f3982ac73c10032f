import QtQuick
import Baylo

// One of the Dock's items: its icon (or its first letter), its label and a remove button; a spacer is a gap.
// A drag moves the picture and tells the card where it is; keys and accessible actions do what the pointer does.
Item {
    id: tile

    required property var modelData
    required property int index
    property DockItemsModel items
    property bool live: false

    readonly property string sectionWord: modelData.section === 0 ? "apps" : "others"
    readonly property bool dragging: mouse.dragging

    signal dragMoved(point inCard)
    signal dragEnded(point inCard)
    signal optionsRequested()

    objectName: "tile_" + sectionWord + "_" + modelData.position
    width: Math.round(56 * modelData.span)
    height: 68
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: modelData.accessibleName
    Accessible.description: modelData.folder ? "Press for the folder's options" : ""
    Accessible.onDecreaseAction: if (ModalScope.allows(tile)) tile.step(-1)
    Accessible.onIncreaseAction: if (ModalScope.allows(tile)) tile.step(1)
    Accessible.onPressAction: if (ModalScope.allows(tile) && tile.modelData.folder) tile.optionsRequested()

    function step(delta) {
        if (tile.live)
            tile.items.step(tile.modelData.section, tile.index, delta)
    }
    function remove() {
        if (tile.live)
            tile.items.remove(tile.modelData.section, tile.index)
    }

    // Ctrl+arrows (Command on macOS, where Qt reports it as Control) move the tile; Delete removes it.
    Keys.onPressed: (event) => {
        const moveKey = (event.modifiers & Qt.ControlModifier) !== 0
        if (moveKey && (event.key === Qt.Key_Left || event.key === Qt.Key_Up)) {
            event.accepted = true
            tile.step(-1)
        } else if (moveKey && (event.key === Qt.Key_Right || event.key === Qt.Key_Down)) {
            event.accepted = true
            tile.step(1)
        } else if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
            event.accepted = true
            tile.remove()
        } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            event.accepted = true
            const next = tile.nextItemInFocusChain(event.key === Qt.Key_Right)
            if (next && next.Accessible.role === Accessible.ListItem)
                next.forceActiveFocus(Qt.TabFocusReason)
        } else if (tile.modelData.folder && Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
            event.accepted = true
            tile.optionsRequested()
        }
    }

    Item {
        id: face
        width: tile.width
        height: tile.height
        z: tile.dragging ? 10 : 0
        opacity: tile.dragging ? 0.85 : 1

        Rectangle {
            id: picture
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6
            width: tile.modelData.spacer ? tile.width - 10 : 40
            height: 40
            radius: 9
            color: tile.modelData.spacer ? "transparent"
                                         : icon.status === Image.Ready ? "transparent" : Theme.fade(Theme.ac, 0.14)
            border.color: tile.modelData.spacer ? Theme.sep : "transparent"
            border.width: tile.modelData.spacer ? 1 : 0

            Image {
                id: icon
                anchors.fill: parent
                visible: status === Image.Ready
                source: tile.modelData.icon
                sourceSize: Qt.size(80, 80)
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            Text {
                anchors.centerIn: parent
                visible: !tile.modelData.spacer && icon.status !== Image.Ready
                text: tile.modelData.letter
                font.family: Theme.sans
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.fade(Theme.ac, 0.9)
            }
            FocusRing {
                visible: tile.activeFocus
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: picture.y + picture.height + 5
            width: tile.width - 4
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            visible: !tile.modelData.spacer
            text: tile.modelData.name
            font.family: Theme.sans
            font.pixelSize: 10
            color: Theme.sub
        }
    }

    MouseArea {
        id: mouse

        property point pressedAt
        property bool dragging: false

        anchors.fill: parent
        enabled: tile.live
        preventStealing: true
        cursorShape: dragging ? Qt.ClosedHandCursor : Qt.PointingHandCursor
        onPressed: (m) => { pressedAt = Qt.point(m.x, m.y); dragging = false }
        onPositionChanged: (m) => {
            if (!dragging && Math.abs(m.x - pressedAt.x) + Math.abs(m.y - pressedAt.y) > 4)
                dragging = true
            if (dragging) {
                face.x = m.x - pressedAt.x
                face.y = m.y - pressedAt.y
                tile.dragMoved(Qt.point(m.x, m.y))
            }
        }
        onReleased: (m) => {
            if (!dragging)
                return
            dragging = false
            face.x = 0
            face.y = 0
            tile.dragEnded(Qt.point(m.x, m.y))
        }
        onCanceled: { dragging = false; face.x = 0; face.y = 0 }
        onClicked: if (tile.modelData.folder) tile.optionsRequested()
    }

    Rectangle {
        id: removeButton
        objectName: "remove_" + tile.sectionWord + "_" + tile.modelData.position
        x: picture.x + picture.width - 12
        y: 0
        width: 18
        height: 18
        radius: 9
        visible: !tile.dragging
        opacity: tile.live ? 1 : Theme.dimOpacity
        color: Theme.layer2
        border.color: Theme.sep
        border.width: 1
        Accessible.role: Accessible.Button
        Accessible.name: "Remove " + tile.modelData.name
        Accessible.onPressAction: if (ModalScope.allows(removeButton)) tile.remove()
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                event.accepted = true
                tile.remove()
            }
        }
        FocusRing {
            inset: -2
        }

        Repeater {
            model: [45, -45]
            Rectangle {
                required property var modelData
                anchors.centerIn: parent
                width: 8
                height: 1.5
                radius: 0.75
                rotation: modelData
                color: Theme.sub
            }
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -3
            enabled: tile.live
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.remove()
        }
    }
}

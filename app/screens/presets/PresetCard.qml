import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The preset card: one row per preset in list order, hair lines between them. Rows are built only while
// in view: past PresetView.kRowsShown presets the card keeps its height and scrolls within itself (wheel,
// scroll bar, and the focus moving a row into view).
Rectangle {
    id: card

    property HomeScreen screen
    readonly property look look: PresetView.presetCard(Theme.dark)
    // Tab went past the last row (forward) or Shift+Tab before the first.
    signal tabbedOut(bool forward)

    implicitHeight: list.height
    radius: 14
    color: look.fill
    border.color: look.border
    border.width: 1
    Accessible.role: Accessible.List
    Accessible.name: "Presets"

    Behavior on color { ColorAnimation { duration: Theme.slow } }
    Behavior on border.color { ColorAnimation { duration: Theme.slow } }

    // Brings row `index` into view and gives the focus to its first control (forward) or its last.
    function focusRow(index, forward) {
        if (index < 0 || index >= list.count) {
            card.tabbedOut(forward)
            return
        }
        list.positionViewAtIndex(index, ListView.Contain)
        const slot = list.itemAtIndex(index)
        if (slot)
            slot.row.focusEdge(forward)
    }

    ListView {
        id: list
        objectName: "presetList"
        width: parent.width
        height: PresetView.listHeight(contentHeight, count)
        // A drag moves the window, as everywhere on the page; the wheel scrolls (below).
        interactive: false
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: card.screen ? card.screen.presets.items : []
        ScrollBar.vertical: ScrollBar { objectName: "presetScrollBar"; policy: ScrollBar.AsNeeded }

        // Called by the page before it scrolls itself to a focused control.
        function revealInView(item) {
            const top = item.mapToItem(list.contentItem, 0, 0).y - list.originY
            list.contentY = list.originY + Rules.scrollToReveal(list.contentY - list.originY, list.height,
                                                                list.contentHeight, top, item.height, 0)
        }

        delegate: Item {
            id: slot

            required property var modelData
            required property int index
            readonly property alias row: row

            width: ListView.view.width
            height: row.height

            Rectangle {
                objectName: "presetSeparator"
                visible: slot.index > 0
                x: 16
                width: parent.width - 16
                height: 0.5
                color: card.look.caption
                Behavior on color { ColorAnimation { duration: Theme.slow } }
            }
            PresetRow {
                id: row
                width: parent.width
                preset: slot.modelData
                screen: card.screen
                onTabbedPast: (forward) => card.focusRow(slot.index + (forward ? 1 : -1), forward)
            }
        }
    }

    // Takes the wheel only while the list can move that way; at its ends the page scrolls on.
    MouseArea {
        anchors.fill: list
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            const step = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 2
            const y = list.originY + Rules.scrolledBy(list.contentY - list.originY, list.height, list.contentHeight, step)
            wheel.accepted = y !== list.contentY
            list.contentY = y
        }
    }
}

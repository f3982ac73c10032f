import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The Dock's items: the apps left of the divider and the others right of it, as rows of tiles that a drag
// or Ctrl+arrows reorder, with buttons that add an app, a folder or a spacer.
Card {
    id: card

    property HomeScreen screen
    readonly property DockItemsModel items: screen.items
    readonly property bool live: items.canChange

    // The gap a dragged tile would drop into: its section (-1: none) and its slot.
    property int dropSection: -1
    property int dropSlot: -1
    // The tile that had the keyboard focus, to give it back once the tiles are drawn again.
    property string focusKey: ""
    property int focusSection: 0
    property int focusIndex: 0

    objectName: "itemsCard"

    function sectionView(section) { return section === 0 ? appsSection : othersSection }

    // The slot under a point of the card in a section's row: the tiles before it, counted in reading order.
    function slotAt(section, p) {
        const view = sectionView(section)
        let slot = 0
        for (let i = 0; i < view.count; ++i) {
            const t = view.tileAt(i)
            const r = t.mapToItem(card, 0, 0)
            if (p.y > r.y + t.height || (p.y >= r.y && p.x > r.x + t.width / 2))
                slot = i + 1
        }
        return slot
    }
    function sectionAt(p) {
        for (const s of [0, 1]) {
            const view = sectionView(s)
            const r = view.mapToItem(card, 0, 0)
            if (p.y >= r.y && p.y < r.y + view.height)
                return s
        }
        return -1
    }
    function dragMoved(tile, local) {
        const p = tile.mapToItem(card, local.x, local.y)
        card.dropSection = sectionAt(p)
        card.dropSlot = card.dropSection < 0 ? -1 : slotAt(card.dropSection, p)
    }
    function dragEnded(tile, local) {
        dragMoved(tile, local)
        const section = card.dropSection
        const slot = card.dropSlot
        card.dropSection = -1
        card.dropSlot = -1
        if (section >= 0)
            card.items.drop(tile.modelData.section, tile.index, section, slot)
    }
    function focusTile(key, section, index) {
        for (const s of [0, 1]) {
            const view = sectionView(s)
            for (let i = 0; i < view.count; ++i) {
                if (view.tileAt(i).modelData.key === key) {
                    view.tileAt(i).forceActiveFocus(Qt.TabFocusReason)
                    return
                }
            }
        }
        // The tile went: its neighbour takes the focus.
        const view = sectionView(section)
        if (view.count > 0)
            view.tileAt(Math.min(index, view.count - 1)).forceActiveFocus(Qt.TabFocusReason)
    }
    // A tile drawn again lost the focus to the scope around the tiles.
    function restoreFocus() {
        if (tiles.activeFocus && card.focusKey !== "" && tiles.Window.activeFocusItem === tiles)
            focusTile(card.focusKey, card.focusSection, card.focusIndex)
    }

    Connections {
        target: card.items
        function onFocusRequested(key) { card.focusKey = key; Qt.callLater(card.restoreFocus) }
        function onItemsChanged() { Qt.callLater(card.restoreFocus) }
    }

    component SpacerChoice: MenuItem {
        property var option
        objectName: "addSpacer_" + option.value
        text: option.text
        font.family: Theme.sans
        font.pixelSize: 12
        Accessible.role: Accessible.MenuItem
        Accessible.name: "Add " + option.text.toLowerCase()
        onTriggered: card.items.addSpacer(option.value)
    }

    component TileSection: Item {
        id: sectionView

        property int section: 0
        property string title
        property var model: []
        readonly property int count: repeater.count
        function tileAt(i) { return repeater.itemAt(i) }

        height: caption.height + 6 + Math.max(flow.height, 68) + 12
        Accessible.role: Accessible.List
        Accessible.name: title

        Text {
            id: caption
            x: 14
            y: 12
            text: sectionView.title
            font.family: Theme.sans
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.ter
        }
        Text {
            x: 14
            y: flow.y + 24
            visible: repeater.count === 0
            text: "No items"
            font.family: Theme.sans
            font.pixelSize: 12
            color: Theme.ter
        }
        Flow {
            id: flow
            x: 8
            y: caption.y + caption.height + 6
            width: sectionView.width - 16
            spacing: 2

            Repeater {
                id: repeater
                model: sectionView.model
                DockTile {
                    id: delegateTile
                    items: card.items
                    live: card.live
                    onActiveFocusChanged: if (activeFocus) {
                        card.focusKey = modelData.key
                        card.focusSection = modelData.section
                        card.focusIndex = index
                    }
                    onDragMoved: (p) => card.dragMoved(delegateTile, p)
                    onDragEnded: (p) => card.dragEnded(delegateTile, p)
                    onOptionsRequested: folderOptions.openFor(delegateTile)
                }
            }
        }
        // Where a dragged tile would land.
        Rectangle {
            objectName: "dropMarker" + sectionView.section
            visible: card.dropSection === sectionView.section && card.dropSlot >= 0
            readonly property var beside: {
                if (!visible || repeater.count === 0)
                    return Qt.rect(flow.x, flow.y + 6, 0, 40)
                const after = card.dropSlot >= repeater.count
                const t = repeater.itemAt(after ? repeater.count - 1 : card.dropSlot)
                return Qt.rect(flow.x + t.x + (after ? t.width : 0), flow.y + t.y + 6, 0, 40)
            }
            x: beside.x - 1
            y: beside.y
            width: 2
            height: beside.height
            radius: 1
            color: Theme.ac
        }
    }

    Item {
        width: card.width
        height: 48

        Rectangle {
            x: 14
            anchors.bottom: parent.bottom
            width: parent.width - 28
            height: 0.5
            color: Theme.sep
        }
        Row {
            id: buttons
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            ActionButton {
                live: card.live
                objectName: "addAppButton"
                text: "Add app…"
                Accessible.name: "Add app…"
                onActivated: card.items.addApp()
            }
            ActionButton {
                live: card.live
                objectName: "addFolderButton"
                text: "Add folder…"
                Accessible.name: "Add folder…"
                onActivated: card.items.addFolder()
            }
            ActionButton {
                id: spacerButton
                live: card.live
                objectName: "addSpacerButton"
                text: "Add spacer"
                glyph: "spaceBar"
                Accessible.name: "Add spacer"
                onActivated: spacerMenu.open()

                Menu {
                    id: spacerMenu
                    objectName: "spacerMenu"
                    y: spacerButton.height + 4
                    SpacerChoice { option: card.items.spacerOptions[0] }
                    SpacerChoice { option: card.items.spacerOptions[1] }
                    SpacerChoice { option: card.items.spacerOptions[2] }
                }
            }
        }
    }

    FocusScope {
        id: tiles
        width: card.width
        height: appsSection.height + othersSection.height

        TileSection {
            id: appsSection
            objectName: "appsSection"
            width: parent.width
            section: 0
            title: "Apps"
            model: card.items.apps
        }
        Rectangle {
            x: 14
            y: appsSection.height
            width: parent.width - 28
            height: 0.5
            color: Theme.sep
        }
        TileSection {
            id: othersSection
            objectName: "othersSection"
            y: appsSection.height
            width: parent.width
            section: 1
            title: "Folders, Files & Links"
            model: card.items.others
        }
    }

    Text {
        objectName: "itemsNote"
        x: 14
        width: card.width - 28
        bottomPadding: 12
        text: card.items.note !== "" ? card.items.note : card.items.hint
        wrapMode: Text.WordWrap
        font.family: Theme.sans
        font.pixelSize: 11
        color: Theme.ter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    FolderOptionsPopup {
        id: folderOptions
        items: card.items
    }
}

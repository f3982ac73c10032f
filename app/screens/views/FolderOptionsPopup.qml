import QtQuick
import QtQuick.Controls.Basic
import Baylo

// A folder's options beside its tile: how it opens, how its tile looks, how its items are sorted. Each
// choice is one change of the Dock.
Popup {
    id: popup

    property DockItemsModel items
    // The folder as its tile showed it when the popover opened, and the choices made since.
    property var folder: ({})
    property string view
    property string display
    property string sort

    objectName: "folderOptions"
    width: 292
    padding: 12
    modal: false
    focus: true
    background: Rectangle {
        radius: 12
        color: Theme.layer0
        border.color: Theme.sep
        border.width: 1
    }

    function openFor(tile) {
        popup.parent = tile
        popup.x = Math.min(0, tile.Window.width - 16 - tile.mapToItem(null, 0, 0).x - popup.width)
        popup.y = tile.height + 2
        popup.folder = tile.modelData
        popup.view = tile.modelData.view
        popup.display = tile.modelData.display
        popup.sort = tile.modelData.sort
        popup.open()
    }
    function choose(what, value) {
        if (!popup.items.canChange)
            return
        if (what === "view") popup.view = value
        else if (what === "display") popup.display = value
        else popup.sort = value
        popup.items.setFolderOptions(popup.folder.section, popup.folder.position - 1, popup.view, popup.display,
                                     popup.sort)
    }

    // The options with the one chosen marked.
    function marked(options, chosen) {
        return options.map((o) => ({ text: o.text, value: o.value, checked: o.value === chosen }))
    }

    component OptionRow: ChoiceChips {
        property string what
        width: parent.width
        namePrefix: "folder" + what
        active: popup.items ? popup.items.canChange : false
        onPicked: (value) => popup.choose(what.toLowerCase(), value)
    }

    Column {
        width: popup.availableWidth
        spacing: 12

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: popup.folder.name !== undefined ? popup.folder.name : ""
            font.family: Theme.sans
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        OptionRow { what: "View"; title: "View content as"; options: popup.marked(popup.items ? popup.items.viewOptions : [], popup.view) }
        OptionRow { what: "Display"; title: "Display as"; options: popup.marked(popup.items ? popup.items.displayOptions : [], popup.display) }
        OptionRow { what: "Sort"; title: "Sort by"; options: popup.marked(popup.items ? popup.items.sortOptions : [], popup.sort) }
    }
}

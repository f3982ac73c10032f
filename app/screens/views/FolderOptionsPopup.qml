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

    component OptionRow: Column {
        id: optionRow
        property string what
        property string title
        property var options: []
        property string chosen
        width: parent.width
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: title

        Text {
            text: optionRow.title
            font.family: Theme.sans
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.ter
        }
        Flow {
            width: parent.width
            spacing: 4
            Repeater {
                model: optionRow.options
                Rectangle {
                    id: option
                    required property var modelData
                    readonly property bool selected: optionRow.chosen === modelData.value
                    objectName: "folder" + optionRow.what + "_" + modelData.value
                    width: optionText.implicitWidth + 18
                    height: 26
                    radius: 7
                    color: selected ? Theme.ac : Theme.fade(Theme.ac, 0.10)
                    opacity: popup.items && popup.items.canChange ? 1 : Theme.dimOpacity
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.text
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: if (ModalScope.allows(option)) popup.choose(optionRow.what.toLowerCase(), modelData.value)
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => {
                        if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                            event.accepted = true
                            popup.choose(optionRow.what.toLowerCase(), option.modelData.value)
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
                        cursorShape: Qt.PointingHandCursor
                        onClicked: popup.choose(optionRow.what.toLowerCase(), option.modelData.value)
                    }
                }
            }
        }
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
        OptionRow { what: "View"; title: "View content as"; options: popup.items ? popup.items.viewOptions : []; chosen: popup.view }
        OptionRow { what: "Display"; title: "Display as"; options: popup.items ? popup.items.displayOptions : []; chosen: popup.display }
        OptionRow { what: "Sort"; title: "Sort by"; options: popup.items ? popup.items.sortOptions : []; chosen: popup.sort }
    }
}

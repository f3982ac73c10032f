import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The History list: the changes that can be taken back, newest first; choosing one asks, then restores.
Popup {
    id: popup

    property HomeScreen screen

    width: 300
    height: 260
    padding: 8
    modal: false
    focus: true
    background: Rectangle {
        radius: 12
        color: Theme.layer0
        border.color: Theme.sep
        border.width: 1
    }

    Text {
        objectName: "noHistory"
        anchors.centerIn: parent
        visible: historyList.count === 0
        text: "Nothing to undo."
        font.family: Theme.sans
        font.pixelSize: 12
        color: Theme.ter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: historyList
        objectName: "historyList"
        anchors.fill: parent
        clip: true
        model: popup.screen ? popup.screen.history.items : []
        Accessible.role: Accessible.List
        Accessible.name: "History"
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: ItemDelegate {
            required property var modelData
            required property int index
            objectName: "historyEntry" + index
            width: ListView.view.width
            text: modelData.time + "   " + modelData.label
            font.family: Theme.sans
            font.pixelSize: 12
            Accessible.role: Accessible.Button
            Accessible.name: "Restore before " + modelData.label
            onClicked: {
                popup.close()
                popup.screen.actions.chooseHistoryEntry(modelData.file)
            }
        }
    }
}

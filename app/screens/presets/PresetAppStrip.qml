import QtQuick
import Baylo

// A preset's apps as a line of small icons (a letter where there is no icon), then "+N" for the rest. It keeps
// its height when there is nothing to show, so every preset row is as tall as the others.
Item {
    id: strip

    // PresetItemsModel.strip(): visible, icons, more, accessibleName.
    property var model: ({})
    readonly property bool shown: model.visible === true

    objectName: "presetStrip"
    implicitHeight: 18
    Accessible.role: Accessible.List
    Accessible.name: model.accessibleName || ""
    Accessible.ignored: !shown

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        visible: strip.shown

        Repeater {
            model: strip.model.icons || []
            Rectangle {
                id: tile
                required property var modelData
                objectName: "presetStripIcon"
                width: 16
                height: 16
                radius: 4
                color: icon.status === Image.Ready ? "transparent" : Theme.fade(Theme.ac, 0.16)
                Accessible.role: Accessible.ListItem
                Accessible.name: tile.modelData.name

                Image {
                    id: icon
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: tile.modelData.icon
                    sourceSize: Qt.size(32, 32)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                }
                Text {
                    anchors.centerIn: parent
                    visible: icon.status !== Image.Ready
                    text: tile.modelData.letter
                    font.family: Theme.sans
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    color: Theme.fade(Theme.ac, 0.9)
                }
            }
        }
        Text {
            objectName: "presetStripMore"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 2
            visible: text !== ""
            text: strip.model.more || ""
            font.family: Theme.sans
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.sub
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}

import QtQuick
import Baylo

// A row's icon on a tinted rounded square.
Rectangle {
    id: tile

    property string icon
    property color tint: Theme.ac
    property real fillOpacity: 0.12
    property real glyphSize: 15

    implicitWidth: 30
    implicitHeight: 30
    radius: 7
    color: Theme.fade(tint, fillOpacity)

    Glyph {
        anchors.centerIn: parent
        name: tile.icon
        size: tile.glyphSize
        color: Theme.fade(tile.tint, 0.9)
    }
}

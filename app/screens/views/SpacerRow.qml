import QtQuick
import Baylo

// The spacer row: a click on the text adds a spacer; the info button explains spacers.
Item {
    id: row

    property var entry
    property int index: -1
    property var rows

    signal infoRequested()

    implicitHeight: 54

    IconTile {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        icon: row.entry.icon
        tint: Theme.ac
        fillOpacity: 0.10
        glyphSize: 16
    }

    Text {
        id: label
        objectName: row.entry.name
        x: 54
        anchors.verticalCenter: parent.verticalCenter
        text: row.entry.label
        font.family: Theme.sans
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.label
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: if (ModalScope.allows(label)) label.activate()
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                event.accepted = true
                label.activate()
            }
        }

        function activate() {
            if (row.entry.rowEnabled)
                row.rows.commit(row.index)
        }

        FocusRing {
            inset: -6
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            enabled: row.entry.rowEnabled
            cursorShape: Qt.PointingHandCursor
            onClicked: label.activate()
        }
    }

    Rectangle {
        id: info
        objectName: "spacerInfoButton"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        radius: 11
        color: Theme.fade(Theme.ter, 0.2)
        Accessible.role: Accessible.Button
        Accessible.name: "About spacers"
        Accessible.onPressAction: if (ModalScope.allows(info)) row.infoRequested()
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                event.accepted = true
                row.infoRequested()
            }
        }

        Text {
            anchors.centerIn: parent
            text: "i"
            font.family: Theme.sans
            font.pixelSize: 12
            font.weight: Font.Bold
            font.italic: true
            color: Theme.sub
        }
        FocusRing {}
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: row.infoRequested()
        }
    }
}

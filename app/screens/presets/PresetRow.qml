import QtQuick
import Baylo

// One preset: name, "N apps  ·  date" and its apps' icons, then Load, export, edit and delete. While an operation
// runs the buttons ignore taps and look the same.
Item {
    id: row

    property var preset
    property HomeScreen screen
    readonly property bool busy: screen ? screen.gate.busy : false
    readonly property look pill: PresetView.loadPill(Theme.dark, Theme.minimal)
    // Tab left the row: past Delete (forward) or before Load. The list moves the focus on, since the
    // neighbouring row may not be built yet.
    signal tabbedPast(bool forward)

    // Whether this key leaves the row in that direction (and so was taken).
    function leaves(event, forward) {
        const step = Rules.tabStep(event.key, event.modifiers)
        if (step === 0 || (step > 0) !== forward)
            return false
        row.tabbedPast(forward)
        return true
    }

    function focusEdge(forward) {
        if (forward)
            loadPill.forceActiveFocus(Qt.TabFocusReason)
        else
            deleteButton.forceActiveFocus(Qt.BacktabFocusReason)
    }

    objectName: "presetRow_" + preset.id
    implicitHeight: Math.max(texts.implicitHeight, 30) + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: preset.name

    Column {
        id: texts
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: loadPill.x - x - 8
        spacing: 3

        Text {
            objectName: "presetName"
            width: parent.width
            text: row.preset.name
            elide: Text.ElideRight
            font.family: Theme.sans
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Theme.label
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "presetSubtitle"
            width: parent.width
            text: PresetView.subtitle(row.preset.appCount, row.preset.date)
            elide: Text.ElideRight
            font.family: Theme.sans
            font.pixelSize: 11
            color: Theme.sub
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        PresetAppStrip {
            width: parent.width
            clip: true
            readonly property PresetItemsRevision revision: row.screen ? row.screen.presetItems.revisionOf(row.preset.id)
                                                                       : null
            model: revision ? row.screen.presetItems.strip(row.preset.id, revision.value) : ({})
        }
    }

    Rectangle {
        id: loadPill
        objectName: "loadPreset_" + row.preset.id
        anchors.right: exportButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: loadText.implicitWidth + 24
        height: 28
        radius: 8
        color: row.pill.fill
        border.color: row.pill.border
        border.width: row.pill.borderWidth
        Accessible.role: Accessible.Button
        Accessible.name: "Load " + row.preset.name
        Accessible.onPressAction: if (ModalScope.allows(loadPill)) activate()
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                event.accepted = true
                activate()
            }
        }
        Keys.onTabPressed: (event) => event.accepted = row.leaves(event, false)
        Keys.onBacktabPressed: (event) => event.accepted = row.leaves(event, false)

        function activate() {
            if (!row.busy)
                row.screen.actions.loadPreset(row.preset.id)
        }

        Behavior on color { ColorAnimation { duration: Theme.fast } }

        Text {
            id: loadText
            anchors.centerIn: parent
            text: "Load"
            font.family: Theme.sans
            font.pixelSize: 12
            font.weight: Font.Bold
            color: row.pill.content
        }
        FocusRing {}
        MouseArea {
            anchors.fill: parent
            enabled: !row.busy
            cursorShape: Qt.PointingHandCursor
            onClicked: loadPill.activate()
        }
    }

    PresetIconButton {
        id: exportButton
        objectName: "exportPreset_" + row.preset.id
        anchors.right: editButton.left
        anchors.verticalCenter: parent.verticalCenter
        icon: "shareUp"
        Accessible.name: "Export " + row.preset.name
        busy: row.busy
        onActivated: row.screen.actions.exportPreset(row.preset.id)
    }
    PresetIconButton {
        id: editButton
        objectName: "editPreset_" + row.preset.id
        anchors.right: deleteButton.left
        anchors.verticalCenter: parent.verticalCenter
        icon: "renameDoc"
        Accessible.name: "Edit " + row.preset.name
        busy: row.busy
        onActivated: row.screen.actions.editPreset(row.preset.id)
    }
    PresetIconButton {
        id: deleteButton
        objectName: "deletePreset_" + row.preset.id
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        icon: "trash"
        Accessible.name: "Delete " + row.preset.name
        busy: row.busy
        onActivated: row.screen.actions.deletePreset(row.preset.id)
        Keys.onTabPressed: (event) => event.accepted = row.leaves(event, true)
    }
}

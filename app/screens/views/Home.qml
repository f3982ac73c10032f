import QtQuick
import Baylo

// The home screen: header bar, the main page or the log pane, footer. Drawn from its state alone.
Rectangle {
    id: root
    objectName: "homeScreen"

    property alias screen: screen

    color: Theme.layer0
    Accessible.role: Accessible.Pane
    Accessible.name: "Baylo"

    Behavior on color { ColorAnimation { duration: Theme.slow } }

    HomeScreen {
        id: screen
    }
    Component.onCompleted: {
        logPane.active = root.screen.showLogs
        root.screen.start()
    }
    Component.onDestruction: root.screen.dispose()
    Binding { target: Theme; property: "dark"; value: root.screen.dark }
    Binding { target: Theme; property: "minimal"; value: root.screen.dock.minimal }
    // ⌘Z and ⇧⌘Z on macOS, Ctrl+Z and Shift+Ctrl+Z elsewhere.
    Shortcut { sequences: [StandardKey.Undo]; onActivated: root.screen.actions.undo() }
    Shortcut { sequences: [StandardKey.Redo]; onActivated: root.screen.actions.redo() }

    // A drag that no control takes moves the window.
    MouseArea {
        id: windowDrag
        objectName: "windowDrag"
        anchors.fill: parent
        property point pressedAt
        property bool dragging: false
        onPressed: (mouse) => { pressedAt = Qt.point(mouse.x, mouse.y); dragging = false }
        onPositionChanged: (mouse) => {
            if (!dragging && Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) > 4) {
                dragging = true
                screen.startDragging()
            }
        }
    }

    // The log pane and the dialogs are built the first time they are needed, then kept: start-up builds
    // only what the first frame shows.
    function built(component, existing) {
        return existing ? existing : component.createObject(root)
    }
    property ConfirmDialog confirmDialog: null
    property SpacerInfoDialog spacerInfo: null
    Component { id: confirmComponent; ConfirmDialog { host: screen.dialogs } }
    Component { id: spacerInfoComponent; SpacerInfoDialog {} }
    Connections {
        target: screen.dialogs
        function onConfirmChanged() {
            if (screen.dialogs.confirmOpen)
                root.confirmDialog = root.built(confirmComponent, root.confirmDialog)
        }
    }
    function showSpacerInfo() {
        root.spacerInfo = root.built(spacerInfoComponent, root.spacerInfo)
        root.spacerInfo.open()
    }

    HeaderBar {
        id: header
        objectName: "header"
        width: parent.width
        screen: screen
    }

    MainPage {
        objectName: "mainPage"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        width: parent.width
        visible: !root.screen.showLogs
        screen: screen
        onSpacerInfoRequested: root.showSpacerInfo()
    }

    Loader {
        id: logPane
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        anchors.topMargin: 4
        active: false
        visible: root.screen.showLogs
        sourceComponent: LogPane {
            objectName: "logPane"
            screen: root.screen
        }
    }
    Connections {
        target: root.screen
        function onShowLogsChanged() {
            if (root.screen.showLogs)
                logPane.active = true
        }
    }

    Footer {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        width: parent.width
        screen: screen
    }

    // Ctrl is Command on macOS.
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        onActivated: screen.quit()
    }
    Shortcut {
        objectName: "hideShortcut"
        sequence: "Ctrl+W"
        onActivated: screen.closeWindow()
    }
}

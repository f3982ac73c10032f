import QtQuick
import Baylo

// The home screen: header bar, the main page or the log pane, footer. Drawn from its state alone.
Rectangle {
    id: root
    objectName: "homeScreen"

    readonly property HomeState home: screen.state
    property alias screen: screen

    color: Theme.layer0
    Accessible.role: Accessible.Pane
    Accessible.name: "Baylo"

    Behavior on color { ColorAnimation { duration: Theme.slow } }

    HomeScreen {
        id: screen
    }
    Component.onCompleted: {
        logPane.active = root.home.showLogs
        root.home.initState()
    }
    Component.onDestruction: root.home.dispose()
    Binding { target: Theme; property: "dark"; value: root.home.dark }
    Binding { target: Theme; property: "minimal"; value: root.home.minimal }
    // ⌘Z and ⇧⌘Z on macOS, Ctrl+Z and Shift+Ctrl+Z elsewhere.
    Shortcut { sequences: [StandardKey.Undo]; onActivated: root.home.startUndo() }
    Shortcut { sequences: [StandardKey.Redo]; onActivated: root.home.startRedo() }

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
        home: root.home
        screen: screen
    }

    MainPage {
        objectName: "mainPage"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        width: parent.width
        visible: !root.home.showLogs
        home: root.home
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
        visible: root.home.showLogs
        sourceComponent: LogPane {
            objectName: "logPane"
            home: root.home
        }
    }
    Connections {
        target: root.home
        function onShowLogsChanged() {
            if (root.home.showLogs)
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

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
    Component.onCompleted: root.home.initState()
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
        onSpacerInfoRequested: spacerInfo.open()
    }

    LogPane {
        objectName: "logPane"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        anchors.topMargin: 4
        visible: root.home.showLogs
        home: root.home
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

    ConfirmDialog {
        host: screen.dialogs
    }
    SpacerInfoDialog {
        id: spacerInfo
    }
}

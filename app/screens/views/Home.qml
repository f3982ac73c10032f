import QtQuick
import Baylo

// The home screen: header bar, the main page or the log pane, footer. Drawn from its state alone.
Rectangle {
    id: home
    objectName: "homeScreen"

    readonly property HomeState state: screen.state
    property alias screen: screen

    color: Theme.layer0
    Accessible.role: Accessible.Pane
    Accessible.name: "Baylo"

    Behavior on color { ColorAnimation { duration: Theme.slow } }

    HomeScreen {
        id: screen
    }
    Component.onCompleted: state.initState()
    Component.onDestruction: state.dispose()
    Binding { target: Theme; property: "dark"; value: home.state.dark }
    Binding { target: Theme; property: "minimal"; value: home.state.minimal }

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
        state: home.state
        screen: screen
    }

    MainPage {
        objectName: "mainPage"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        width: parent.width
        visible: !home.state.showLogs
        state: home.state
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
        visible: home.state.showLogs
        state: home.state
    }

    Footer {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        width: parent.width
        screen: screen
    }

    ConfirmDialog {
        host: screen.dialogs
    }
    SpacerInfoDialog {
        id: spacerInfo
    }
}

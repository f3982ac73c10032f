import QtQuick

// The root of the UI: the window's one screen.
Item {
    id: app
    objectName: "app"

    Home {
        id: home
        objectName: "home"
        anchors.fill: parent
    }
}

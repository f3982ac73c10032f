import QtQuick
import Baylo

// The home screen: the window's background and its title, drawn from the one HomeState.
Rectangle {
    id: home
    objectName: "homeScreen"
    color: "#111113"
    Accessible.role: Accessible.Pane
    Accessible.name: "Baylo"

    readonly property HomeState state: HomeState {}

    Component.onCompleted: state.initState()
    Component.onDestruction: state.dispose()

    Text {
        id: title
        objectName: "title"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 18
        text: "Baylo"
        color: "#8e8e93"
        font.pixelSize: 13
        font.weight: Font.DemiBold
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}

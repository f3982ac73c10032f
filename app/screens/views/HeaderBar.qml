import QtQuick
import Baylo

// The header bar: window dots, logo and title, scheme toggle, "Logs" pill. Nothing here
// depends on `busy`.
Item {
    id: bar
    property HomeScreen screen

    implicitHeight: 52

    Row {
        id: dots
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Repeater {
            model: [
                { name: "closeDot", colour: "#ff5f57", label: "Close" },
                { name: "minimizeDot", colour: "#ffbd2e", label: "Minimize" },
                { name: "zoomDot", colour: "#28c840", label: "Zoom" }
            ]

            Rectangle {
                id: dot
                required property var modelData
                required property int index

                objectName: modelData.name
                width: 12
                height: 12
                radius: 6
                color: modelData.colour
                enabled: index < 2 // the zoom dot does nothing, and says so
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: if (ModalScope.allows(dot)) activate()
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                        event.accepted = true
                        activate()
                    }
                }

                function activate() {
                    if (index === 0)
                        bar.screen.closeWindow()
                    else if (index === 1)
                        bar.screen.minimizeWindow()
                }

                FocusRing {}
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -3
                    onClicked: parent.activate()
                }
            }
        }
    }

    Row {
        id: brand
        anchors.verticalCenter: parent.verticalCenter
        x: dots.x + dots.width + (buttons.x - dots.x - dots.width - width) / 2
        spacing: 7

        Image {
            objectName: "logo"
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            source: "assets/logos/logo no backgorund.png"
            sourceSize: Qt.size(44, 44)
            smooth: true
            mipmap: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "Baylo logo"
        }
        Text {
            objectName: "appTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "Baylo"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.letterSpacing: 0.2
            color: Theme.headerTitle
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            id: schemeToggle
            objectName: "schemeToggle"
            width: 32
            height: 32
            radius: 9
            color: Theme.headerButton.fill
            border.color: Theme.headerButton.border
            border.width: 1
            Accessible.role: Accessible.Button
            Accessible.name: bar.screen.dark ? "Switch to light scheme" : "Switch to dark scheme"
            Accessible.onPressAction: if (ModalScope.allows(schemeToggle)) activate()
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                    event.accepted = true
                    activate()
                }
            }

            function activate() {
                bar.screen.dark = !bar.screen.dark
            }

            Behavior on color { ColorAnimation { duration: Theme.fast } }
            Behavior on border.color { ColorAnimation { duration: Theme.fast } }

            Glyph {
                anchors.centerIn: parent
                name: bar.screen.dark ? "sun" : "moon"
                size: 16
                color: Theme.headerButton.content
            }
            FocusRing {}
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: schemeToggle.activate()
            }
        }

        Rectangle {
            id: logsPill
            objectName: "logsPill"
            readonly property look look: bar.screen.showLogs ? Theme.pillOn : Theme.pillOff
            width: pillText.implicitWidth + 24
            height: 32
            radius: 16
            color: look.fill
            border.color: look.border
            border.width: 1
            Accessible.role: Accessible.Button
            Accessible.name: "Logs"
            Accessible.checkable: true
            Accessible.checked: bar.screen.showLogs
            Accessible.onPressAction: if (ModalScope.allows(logsPill)) activate()
            Accessible.onToggleAction: if (ModalScope.allows(logsPill)) activate()
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (Rules.activates(event.key, event.modifiers, event.isAutoRepeat)) {
                    event.accepted = true
                    activate()
                }
            }

            function activate() {
                bar.screen.showLogs = !bar.screen.showLogs
            }

            Behavior on color { ColorAnimation { duration: Theme.fast } }
            Behavior on border.color { ColorAnimation { duration: Theme.fast } }

            Text {
                id: pillText
                objectName: "logsPillText"
                anchors.centerIn: parent
                text: "Logs"
                font.family: Theme.sans
                font.pixelSize: 11
                font.weight: Font.Medium
                color: logsPill.look.content
                Behavior on color { ColorAnimation { duration: Theme.fast } }
            }
            FocusRing {}
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: logsPill.activate()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The log pane: the activity log, coloured line by line, newest line kept in view.
Item {
    id: pane

    property HomeScreen screen

    LogLines {
        id: lines
        screen: pane.screen
        onRebuilt: pane.keepEndInView()
    }

    // The newest entry is row 0, at the bottom: where the list begins.
    function keepEndInView() {
        Qt.callLater(function () {
            if (pane.visible && list.count > 0)
                list.positionViewAtBeginning()
        })
    }

    onVisibleChanged: keepEndInView()
    Connections {
        target: Theme
        function onChanged() { pane.keepEndInView() }
    }

    Item {
        id: header
        width: parent.width
        height: 32

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Logs"
            font.family: Theme.sans
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            LogButton {
                id: historyButton
                objectName: "historyButton"
                label: "History"
                onActivated: history.open()
                HistoryPopup {
                    id: history
                    objectName: "historyPopup"
                    screen: pane.screen
                    x: historyButton.width - width
                    y: historyButton.height + 6
                }
            }
            LogButton {
                objectName: "copyLogs"
                label: "Copy"
                onActivated: lines.copy()
            }
            LogButton {
                objectName: "clearLogs"
                label: "Clear"
                onActivated: lines.clear()
            }
        }
    }

    Rectangle {
        id: box
        objectName: "logBox"
        y: header.height + 10
        width: parent.width
        height: parent.height - y - (toast.visible ? toast.height + 10 : 0)
        radius: 12
        color: Theme.layer0
        border.color: Theme.fade(Theme.sep, 0.4)
        border.width: 1
        Behavior on color { ColorAnimation { duration: Theme.slow } }

        Text {
            objectName: "noLogs"
            anchors.centerIn: parent
            visible: lines.count === 0
            text: "No logs yet."
            font.family: Theme.mono
            font.pixelSize: 12
            color: Theme.ter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: list
            objectName: "logList"
            x: 12
            y: 12
            width: parent.width - 24
            // Laid out from the bottom up, a short log would sit at the bottom of the box: the list is only
            // as tall as its rows until they fill the box (a bound, so it still builds only what shows).
            height: Math.min(parent.height - 24, contentHeight)
            visible: lines.count > 0
            clip: true
            model: lines
            verticalLayoutDirection: ListView.BottomToTop
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            // The box shrinks when a toast appears under it; the newest line stays in view.
            onHeightChanged: pane.keepEndInView()
            Accessible.role: Accessible.List
            Accessible.name: "Activity log"
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Text {
                required property string line
                width: ListView.view.width
                bottomPadding: 1
                text: line
                wrapMode: Text.WrapAnywhere
                lineHeight: 1.5
                font.family: Theme.mono
                font.pixelSize: 10
                color: Theme.logColour(line, Theme.minimal, Theme.dark)
                Accessible.role: Accessible.StaticText
                Accessible.name: line
            }
        }
    }

    ToastBanner {
        id: toast
        objectName: "logPaneToast"
        anchors.bottom: parent.bottom
        width: parent.width
        screen: pane.screen
        visible: pane.screen && pane.screen.toasts.message !== ""
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The main page: one scrolling column of sections. A drag on it moves the window (the
// sliders excepted), so it scrolls by wheel and scroll bar only.
Item {
    id: page
    property HomeScreen screen
    signal spacerInfoRequested()

    // Tab moves the focus through the page; the control that takes it scrolls into view.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.reveal(page.Window.window.activeFocusItem) }
    }
    function reveal(item) {
        let inside = false
        for (let p = item; p && !inside; p = p.parent)
            inside = p === column
        if (!inside || !page.visible)
            return
        // A list that scrolls within the page brings the item into its own view first.
        for (let p = item.parent; p && p !== column; p = p.parent) {
            if (typeof p.revealInView === "function")
                p.revealInView(item)
        }
        const top = item.mapToItem(column, 0, 0).y + column.y
        flick.contentY = Rules.scrollToReveal(flick.contentY, flick.height, flick.contentHeight, top, item.height, 12)
    }

    Flickable {
        id: flick
        objectName: "mainFlick"
        anchors.fill: parent
        interactive: false
        contentWidth: width
        contentHeight: column.implicitHeight + 28
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { objectName: "mainScrollBar"; policy: ScrollBar.AsNeeded }

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => {
                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 2
                const top = Math.max(0, flick.contentHeight - flick.height)
                flick.contentY = Math.max(0, Math.min(top, flick.contentY - step))
            }
        }

        Column {
            id: column
            x: 16
            y: 8
            width: flick.width - 32

            // Why there is no dock to manage (none running, a schema missing): in place of silence.
            Card {
                objectName: "dockProblem"
                width: parent.width
                visible: page.screen && page.screen.dock.dockProblem !== ""
                Accessible.role: Accessible.AlertMessage
                Accessible.name: "No dock to manage: " + problemText.sublabel
                Item {
                    width: parent.width
                    height: problemText.implicitHeight + 24
                    RowTexts {
                        id: problemText
                        x: 14
                        y: 12
                        width: parent.width - 28
                        label: "No dock to manage"
                        sublabel: page.screen ? page.screen.dock.dockProblem : ""
                    }
                }
            }
            Item { width: 1; height: page.screen && page.screen.dock.dockProblem !== "" ? 16 : 0 }

            ModeCard {
                width: parent.width
                screen: page.screen
            }
            Item { width: 1; height: 24 }

            PresetSection {
                width: parent.width
                screen: page.screen
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Minimize Effect" }
            Item { width: 1; height: 8 }
            SettingsCard {
                objectName: "effectCard"
                width: parent.width
                screen: page.screen
                cardName: "effect"
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Dock Layout" }
            Item { width: 1; height: 8 }
            SettingsCard {
                objectName: "layoutCard"
                width: parent.width
                screen: page.screen
                cardName: "layout"
                onSpacerInfoRequested: page.spacerInfoRequested()
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Dock Items" }
            Item { width: 1; height: 8 }
            DockItemsCard {
                width: parent.width
                screen: page.screen
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Auto-hide" }
            Item { width: 1; height: 8 }
            SettingsCard {
                objectName: "autoHideCard"
                width: parent.width
                screen: page.screen
                cardName: "autohide"
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Size & Magnification" }
            Item { width: 1; height: 8 }
            SettingsCard {
                objectName: "sizeCard"
                width: parent.width
                screen: page.screen
                cardName: "size"
            }
            Item { width: 1; height: 12 }
            AdvancedCard {
                width: parent.width
                screen: page.screen
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Rules" }
            Item { width: 1; height: 8 }
            RulesCard {
                width: parent.width
                screen: page.screen
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Shortcuts" }
            Item { width: 1; height: 8 }
            ShortcutsCard {
                width: parent.width
                screen: page.screen
            }
            Item { width: 1; height: 24 }

            SectionLabel { text: "Baylo" }
            Item { width: 1; height: 8 }
            Card {
                objectName: "appCard"
                width: parent.width

                LoginSwitch {
                    id: loginSwitch
                    screen: page.screen
                }
                UndoHistorySwitch {
                    id: undoHistorySwitch
                    screen: page.screen
                }
                SwitchRow {
                    width: parent.width
                    visible: loginSwitch.available
                    entry: loginSwitch
                    index: 0
                    rows: loginSwitch
                }
                Divider { width: parent.width; visible: loginSwitch.available }
                SwitchRow { width: parent.width; entry: undoHistorySwitch; index: 0; rows: undoHistorySwitch }
            }

            Item { width: 1; height: 28 }
            ToastBanner {
                objectName: "mainToast"
                width: parent.width
                screen: page.screen
                visible: page.screen.toasts.message !== ""
            }
            Item { width: 1; height: 14; visible: page.screen.toasts.message !== "" }

            ResetButton {
                width: parent.width
                screen: page.screen
            }
        }
    }
}

import QtQuick
import Baylo

// One card of settings rows.
Card {
    id: card

    property HomeScreen screen
    property alias cardName: rows.cardName

    signal spacerInfoRequested()

    SettingRowList {
        id: rows
        width: parent.width
        screen: card.screen
        onSpacerInfoRequested: card.spacerInfoRequested()
    }
}

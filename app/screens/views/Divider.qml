import QtQuick
import Baylo

// The hairline between two rows of a card: under the row texts, not the icons; no height.
Item {
    height: 0

    Rectangle {
        x: 54
        width: parent.width - 54
        height: 0.5
        color: Theme.sep
        Behavior on color { ColorAnimation { duration: Theme.slow } }
    }
}

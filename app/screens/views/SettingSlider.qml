import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The slider of a settings row, wired to its row of SettingRows.
AccentSlider {
    id: slider

    property var entry
    property int index: -1
    property var rows

    objectName: entry.name
    from: entry.min
    to: entry.max
    stepSize: entry.step
    value: entry.sliderValue
    enabled: entry.rowEnabled
    Accessible.name: entry.label

    // A drag or a click ends with the release; keys change the value without a press.
    onMoved: {
        rows.live(index, value)
        if (!pressed)
            rows.commit(index, value)
    }
    onPressedChanged: {
        if (!pressed)
            rows.commit(index, value)
    }
}

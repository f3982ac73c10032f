import QtQuick
import QtQuick.Controls.Basic
import Baylo

// The slider of a settings row, wired to its row of SettingRows: the field follows while it moves,
// the writer runs once per change.
AccentSlider {
    id: slider

    property var entry
    property int index: -1
    property var rows

    objectName: entry.name
    from: entry.min
    to: entry.max
    stepSize: entry.step
    source: entry.sliderValue
    enabled: entry.rowEnabled
    Accessible.name: entry.label

    onUserMoved: (value) => rows.live(index, value)
    onUserChose: (value) => rows.commit(index, value)
}

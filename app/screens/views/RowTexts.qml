import QtQuick
import Baylo

// A row's label over its sublabel; both wrap.
Column {
    id: texts

    property string label
    property string sublabel
    property real sublabelLineHeight: 1.0

    spacing: 2

    Text {
        width: parent.width
        text: texts.label
        wrapMode: Text.Wrap
        font.family: Theme.sans
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.label
    }
    Text {
        width: parent.width
        visible: text !== ""
        text: texts.sublabel
        wrapMode: Text.Wrap
        lineHeight: texts.sublabelLineHeight
        font.family: Theme.sans
        font.pixelSize: 12
        color: Theme.sub
    }
}

import QtQuick
import Baylo

// The edit dialog's view of the preset's items, read-only: the apps and then the folders, files and links, each
// item as its icon and label in a wrapped row, a spacer as an outlined gap named after its kind.
Column {
    id: list

    // PresetItemsModel.contents(): ready, note, sections.
    property var model: ({})
    readonly property look look: PresetView.editCard(Theme.dark)

    spacing: 8

    Text {
        objectName: "presetItemsHeading"
        leftPadding: 4
        text: "Items"
        font.family: Theme.sans
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 0.9
        font.capitalization: Font.AllUppercase
        color: Theme.sub
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        width: parent.width
        height: body.implicitHeight
        radius: 12
        color: list.look.fill
        border.color: list.look.border
        border.width: 1

        Column {
            id: body
            width: parent.width
            topPadding: 10
            bottomPadding: 10

            Text {
                objectName: "presetItemsNote"
                x: 12
                width: parent.width - 24
                visible: text !== ""
                text: list.model.note || ""
                wrapMode: Text.Wrap
                font.family: Theme.sans
                font.pixelSize: 12
                color: Theme.ter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Repeater {
                model: list.model.sections || []

                Column {
                    id: section
                    required property var modelData
                    required property int index
                    width: body.width
                    topPadding: index > 0 ? 6 : 0
                    spacing: 4

                    Text {
                        objectName: "presetItemsTitle_" + section.modelData.name
                        x: 12
                        text: section.modelData.title
                        font.family: Theme.sans
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.ter
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "presetItemsNone_" + section.modelData.name
                        x: 12
                        visible: section.modelData.empty
                        text: "No items"
                        font.family: Theme.sans
                        font.pixelSize: 12
                        color: Theme.ter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    // Each picture lines up under the caption, (52 - 28) / 2 = 12 in; six tiles to a row.
                    Flow {
                        objectName: "presetItems_" + section.modelData.name
                        width: parent.width
                        spacing: 2
                        visible: !section.modelData.empty
                        Accessible.role: Accessible.List
                        Accessible.name: section.modelData.title

                        Repeater {
                            model: section.modelData.items

                            Item {
                                id: entry
                                required property var modelData
                                objectName: "presetItem_" + modelData.key
                                width: 52
                                height: picture.y + picture.height + 3 + 2 * 11 + 2
                                Accessible.role: Accessible.ListItem
                                Accessible.name: modelData.accessibleName

                                Rectangle {
                                    id: picture
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: 4
                                    width: entry.modelData.spacer ? Math.min(48, 34 * entry.modelData.span) : 28
                                    height: 28
                                    radius: 7
                                    color: entry.modelData.spacer || icon.status === Image.Ready
                                               ? "transparent" : Theme.fade(Theme.ac, 0.14)
                                    border.color: entry.modelData.spacer ? Theme.sep : "transparent"
                                    border.width: entry.modelData.spacer ? 1 : 0

                                    Image {
                                        id: icon
                                        anchors.fill: parent
                                        visible: status === Image.Ready
                                        source: entry.modelData.icon
                                        sourceSize: Qt.size(56, 56)
                                        fillMode: Image.PreserveAspectFit
                                        asynchronous: true
                                        smooth: true
                                    }
                                    Text {
                                        anchors.centerIn: parent
                                        visible: !entry.modelData.spacer && icon.status !== Image.Ready
                                        text: entry.modelData.letter
                                        font.family: Theme.sans
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                        color: Theme.fade(Theme.ac, 0.9)
                                    }
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: picture.y + picture.height + 3
                                    width: entry.width - 4
                                    horizontalAlignment: Text.AlignHCenter
                                    // Two lines: "System Settings" and "Small spacer" read whole.
                                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    lineHeightMode: Text.FixedHeight
                                    lineHeight: 11
                                    text: entry.modelData.name
                                    font.family: Theme.sans
                                    font.pixelSize: 9
                                    color: entry.modelData.spacer ? Theme.ter : Theme.sub
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

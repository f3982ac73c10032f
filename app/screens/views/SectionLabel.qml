import QtQuick
import Baylo

// A section's label, shown in capitals.
Text {
    leftPadding: 4
    font.family: Theme.sans
    font.pixelSize: 11
    font.weight: Font.Bold
    font.letterSpacing: 0.8
    font.capitalization: Font.AllUppercase
    color: Theme.sectionLabel
    Accessible.role: Accessible.Heading
    Accessible.name: text
}

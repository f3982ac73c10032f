import QtQuick

Rectangle {
    objectName: "baseline"
    color: "#111113"
}

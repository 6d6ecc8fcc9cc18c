import QtQuick

// The strip above the splitter of the main screen: registration state and online status.
Rectangle {
    id: root
    property bool darkMode: mStatusBar.isDarkModeEnabled()
    property bool isMacOS: mStatusBar.isMacOS()

    width: 400
    height: 40
    color: root.darkMode ? "#161D31" : "#fbfbfb"

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: root.darkMode ? "#3B4253" : "#e1e1e1"
    }
}

import QtQuick

// The background of the main screen; the navigation column, status bar and splitter are widgets laid
// over it by MainFrame.
Rectangle {
    id: root
    property bool darkMode: mMainFrame.isDarkModeEnabled()
    width: 672
    height: 520
    color: root.darkMode ? "#1D1D1D" : "#FFFFFF"
}

import QtQuick
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

PendingScreen {
    darkMode: mHistoryView.isDarkModeEnabled()
    title: "履歷"
}

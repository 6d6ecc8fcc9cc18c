import QtQuick

PendingScreen {
    darkMode: mHistoryView.isDarkModeEnabled()
    title: "履歷"
}

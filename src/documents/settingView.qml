import QtQuick

PendingScreen {
    darkMode: mSettingView.isDarkModeEnabled()
    title: "設定"
}

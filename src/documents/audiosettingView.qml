import QtQuick

PendingScreen {
    darkMode: mAudioSettingView.isDarkModeEnabled()
    title: "オーディオ設定"
}

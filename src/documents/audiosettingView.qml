import QtQuick
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

PendingScreen {
    darkMode: mAudioSettingView.isDarkModeEnabled()
    title: "オーディオ設定"
}

import QtQuick

PendingScreen {
    darkMode: mAboutView.isDarkModeEnabled()
    title: "アプリについて"
}

import QtQuick

PendingScreen {
    darkMode: mAddressView.isDarkModeEnabled()
    title: "電話帳"
}

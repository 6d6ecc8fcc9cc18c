import QtQuick
import "qrc:/"

// A popup page whose screen is not built yet.
PendingScreen {
    darkMode: mPlaceholderPage.isDarkModeEnabled()
    title: mPlaceholderPage.title
}

import QtQuick
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"
import QtQuick.Controls

// Busy indicator or failure text with a retry button; laid over the detail pages.
Rectangle {
    id: root
    property bool darkMode: mEmptyErrorView.isDarkModeEnabled()
    property string err_string: ""
    property bool showprogressBar: false

    width: 270
    height: 480
    color: pal.panelBackground

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    ErrorArea {
        objectName: "errorArea"
        anchors.fill: parent
        anchors.margins: 20
        pal: pal
        errString: root.err_string
        onRetry: mEmptyErrorView.slot_reload_click()
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        running: root.showprogressBar
        visible: root.showprogressBar
        palette.text: pal.busyIndicator
    }
}

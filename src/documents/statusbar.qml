import QtQuick
import "qrc:/"

// The strip above the splitter of the main screen: registration state (a click registers again) and
// the online status chip.
Rectangle {
    id: root
    property bool darkMode: mStatusBar.isDarkModeEnabled()
    property bool isMacOS: mStatusBar.isMacOS()
    property int registerMode: 0
    property int statusMode: 0
    property string registerString: ""
    property string statusString: "着信可"

    width: 400
    height: 40
    color: root.darkMode ? "#161D31" : "#fbfbfb"

    function dotImage(colour) {
        return "qrc:/images/brelko/mode_icon8_" + colour + "_default.png"
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: root.darkMode ? "#3B4253" : "#e1e1e1"
    }

    Image {
        objectName: "registerDot"
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: 8
        source: root.registerMode === 0 || root.registerMode === 3 ? root.dotImage("grey")
              : root.registerMode === 1 ? root.dotImage("orange")
              : root.registerMode === 2 ? root.dotImage("green")
              : root.dotImage("red")
    }

    Text {
        textFormat: Text.PlainText
        objectName: "registerText"
        x: 38
        width: root.width - 160
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        font.family: "MS Gothic"
        font.pointSize: root.isMacOS ? 15 : 13
        color: root.darkMode ? "#B4B7BD" : "#1D1D1D"
        text: root.registerString
        PressArea {
            anchors.fill: parent
            onClicked: mStatusBar.slot_refresh_rigister_click()
        }
    }

    Rectangle {
        id: chip
        objectName: "statusChip"
        x: root.width - 120
        y: 7
        width: 100
        height: 26
        radius: 18
        color: root.darkMode ? "#3F4860" : "#ebebeb"

        Image {
            objectName: "statusDot"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            source: root.statusMode === 0 ? root.dotImage("green")
                  : root.statusMode === 1 ? root.dotImage("red")
                  : root.dotImage("grey")
        }
        Text {
            textFormat: Text.PlainText
            objectName: "statusText"
            x: 22
            width: 58
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.family: "MS Gothic"
            font.pointSize: root.isMacOS ? 15 : 12
            color: root.darkMode ? "#B4B7BD" : "#999999"
            text: root.statusString
        }
        Image {
            x: parent.width - width - 8
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            source: root.darkMode ? "qrc:/images/status_dark/number_icon14_mode_default_dark.png"
                                  : "qrc:/images/status_light/number_icon14_mode_default.png"
        }
        PressArea {
            anchors.fill: parent
            onClicked: mStatusBar.slot_onlinestatus_click()
        }
    }
}

import QtQuick
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

// The navigation column: logo (click narrows or widens the column), the three tabs and the call
// button that opens the dialer.
Rectangle {
    id: root
    property bool darkMode: mControlView.isDarkModeEnabled()
    property bool isMacOS: mControlView.isMacOS()
    property int selectIdx: 0
    property bool bMinSize: false

    width: 130
    height: 480
    color: root.darkMode ? "#283046" : "#fbfbfb"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(folder, name) {
        return root.darkMode ? "qrc:/images/" + folder + "_dark/" + name + "_dark.png"
                             : "qrc:/images/" + folder + "_light/" + name + ".png"
    }

    Image {
        id: logo
        objectName: "logo"
        x: root.bMinSize ? (root.width - 1 - width) / 2 : 12
        y: root.bMinSize ? 17 : 17 + (36 - height) / 2
        width: root.bMinSize ? 36 : root.width - 1 - 24
        height: root.bMinSize ? 36 : width * 37 / 204
        fillMode: Image.PreserveAspectFit
        smooth: true
        source: root.bMinSize ? root.themed("logo", "logo_icon36") : root.themed("logo", "logo_wide204x37")
        PressArea {
            anchors.fill: parent
            onClicked: {
                root.bMinSize = !root.bMinSize
                mControlView.slot_minsize_click(root.bMinSize)
            }
        }
    }

    Repeater {
        model: [
            { label: "電話帳", icon: "address" },
            { label: "履歷", icon: "history" },
            { label: "設定", icon: "setting" }
        ]
        delegate: Item {
            id: row
            objectName: "tabRow" + index
            readonly property bool selected: root.selectIdx === index
            x: 0
            y: 70 + index * 50
            width: root.width - 1
            height: 50

            Item {
                id: rowContent
                anchors.fill: parent
                Image {
                    id: tabIcon
                    x: root.bMinSize ? (row.width - width) / 2 : 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    source: root.themed("control", "control_icon36_" + modelData.icon
                                        + (row.selected ? "_selected" : "_normal"))
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "tabLabel" + index
                    visible: !root.bMinSize
                    anchors.left: tabIcon.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: pal.fontFamily
                    font.pointSize: root.isMacOS ? 14 : 12
                    color: row.selected ? (root.darkMode ? "#7367F0" : "#655CD0")
                                        : (root.darkMode ? "#D0D2D6" : "#959595")
                    text: modelData.label
                }
            }
            PressArea {
                anchors.fill: parent
                target: rowContent
                onClicked: {
                    root.selectIdx = index
                    if (index === 0)
                        mControlView.slot_address_click()
                    else if (index === 1)
                        mControlView.slot_history_click()
                    else
                        mControlView.slot_setting_click()
                }
            }
        }
    }

    Image {
        objectName: "keypadButton"
        x: (root.width - 1 - width) / 2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        width: 40
        height: 40
        source: root.themed("control", "control_icon40_call_default")
        PressArea {
            anchors.fill: parent
            onClicked: mControlView.slot_keypad_click()
        }
    }

    Rectangle {
        objectName: "rightBorder"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: pal.separator
    }
}

import QtQuick
import "qrc:/"

// The keypad during a call: the in-call header with the keyed digits, a keypad that sends key tones,
// hang-up, and "非表示" back to the in-call page.
Rectangle {
    id: root
    property bool darkMode: mOnCallDialerView.isDarkModeEnabled()
    property string mainLabel: ""
    property string sub1Label: ""
    property string sub2Label: ""
    property string sub3Label: ""
    property string callStatus: ""
    property string numberString: ""
    property int s1fontsize: 20
    property int s2fontsize: 14
    property int bfontsize: 15
    readonly property real unit: height / 24
    readonly property var keyLabels: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "＊", "0", "#"]
    readonly property var keyChars: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]

    width: 270
    height: 480
    color: darkMode ? "#161d31" : "#FFFFFF"

    function themed(folder, name) {
        return darkMode ? "qrc:/images/" + folder + "_dark/" + name + "_dark.png"
                        : "qrc:/images/" + folder + "_light/" + name + ".png"
    }

    function pressKey(index) {
        numberString += keyChars[index]
        mOnCallDialerView.slot_playPadButtonSound(index)
    }

    CallHeader {
        objectName: "header"
        width: root.width
        unit: root.unit
        darkMode: root.darkMode
        mainLabel: root.mainLabel
        sub1Label: root.sub1Label
        sub3Label: root.sub3Label
        callStatus: root.callStatus
        s1fontsize: root.s1fontsize
        s2fontsize: root.s2fontsize

        Text {
            objectName: "sub2Label"
            // The far end's number: never read as markup.
            textFormat: Text.PlainText
            visible: root.numberString === ""
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "MS Gothic"
            font.pixelSize: root.s2fontsize
            color: root.darkMode ? "#D0D2D6" : "#D3D3D2"
            text: root.sub2Label
        }
        // The keyed digits on one line that can be flicked sideways; kept scrolled to its end.
        Flickable {
            id: digits
            visible: root.numberString !== ""
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            clip: true
            contentWidth: digitText.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            onContentWidthChanged: contentX = Math.max(0, contentWidth - width)
            Text {
                textFormat: Text.PlainText
                id: digitText
                objectName: "numberString"
                height: digits.height
                verticalAlignment: Text.AlignVCenter
                font.family: "MS Gothic"
                font.pixelSize: root.s2fontsize
                color: "white"
                text: root.numberString
            }
        }
    }

    Grid {
        id: keypad
        objectName: "keypad"
        focus: true
        y: root.unit * 8
        width: root.width
        height: root.unit * 11
        columns: 3
        Repeater {
            model: 12
            delegate: Item {
                width: keypad.width / 3
                height: keypad.height / 4
                Item {
                    id: keyFace
                    anchors.centerIn: parent
                    width: parent.width * 0.8
                    height: parent.height * 0.8
                    Image {
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        source: root.darkMode
                                ? "qrc:/images/oncall_dialer_dark/call4_icon14070_keyboard_selected_dark.png"
                                : "qrc:/images/oncall_dialer_light/call3_icon14070_keyboard_selected.png"
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        font.family: "MS Gothic"
                        font.pixelSize: Math.max(8, Math.min(30, root.bfontsize))
                        color: root.darkMode ? "#b4b7bd" : "#333333"
                        text: root.keyLabels[index]
                    }
                }
                PressArea {
                    objectName: "key" + index
                    anchors.fill: parent
                    target: keyFace
                    onClicked: {
                        root.pressKey(index)
                        keypad.forceActiveFocus()
                    }
                }
            }
        }
        Keys.onPressed: function (event) {
            var index = -1
            if (event.key >= Qt.Key_1 && event.key <= Qt.Key_9)
                index = event.key - Qt.Key_1
            else if (event.key === Qt.Key_0)
                index = 10
            else if (event.key === Qt.Key_Asterisk)
                index = 9
            else if (event.key === Qt.Key_NumberSign)
                index = 11
            if (index >= 0) {
                root.pressKey(index)
                event.accepted = true
            }
        }
    }

    Item {
        y: root.unit * 20
        width: root.width
        height: root.unit * 3
        Image {
            objectName: "hangupButton"
            anchors.centerIn: parent
            height: parent.height
            width: height
            fillMode: Image.PreserveAspectFit
            source: root.themed("oncall", "call1_icon100_hangup")
            PressArea {
                anchors.fill: parent
                onClicked: mOnCallDialerView.slot_hangupbutton_click()
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "hideButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            font.family: "MS Gothic"
            font.pixelSize: root.bfontsize
            color: root.darkMode ? "white" : "#333333"
            text: "非表示"
            PressArea {
                anchors.fill: parent
                onClicked: mOnCallDialerView.slot_nondisplaybutton_click()
            }
        }
    }
}

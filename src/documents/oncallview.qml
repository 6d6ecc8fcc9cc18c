import QtQuick
import "qrc:/"

// The in-call page: caller header with status line, mute/keypad/hold/transfer, and hang-up (or reject
// and answer while an incoming call rings).
Rectangle {
    id: root
    property bool darkMode: mOnCallView.isDarkModeEnabled()
    property string mainLabel: ""
    property string sub1Label: ""
    property string sub2Label: ""
    property string sub3Label: ""
    property string callStatus: ""
    property bool micSelected: false
    property bool pauseSelected: false
    property bool onReceive: false
    property bool enableButton: false
    property bool isBlinking: false
    property int s1fontsize: 20
    property int s2fontsize: 14
    property int bfontsize: 15
    readonly property real unit: height / 24
    // Opacity of the status line and the ringing buttons; runs while isBlinking.
    property real blinkOpacity: 1.0

    width: 270
    height: 480
    color: darkMode ? "#161d31" : "#FFFFFF"

    function themed(folder, name) {
        return darkMode ? "qrc:/images/" + folder + "_dark/" + name + "_dark.png"
                        : "qrc:/images/" + folder + "_light/" + name + ".png"
    }

    SequentialAnimation {
        id: blink
        running: root.isBlinking
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "blinkOpacity"; to: 1.0; duration: 500 }
        PauseAnimation { duration: 500 }
        NumberAnimation { target: root; property: "blinkOpacity"; to: 0.3; duration: 500 }
    }
    onIsBlinkingChanged: if (!isBlinking) blinkOpacity = 1.0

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
        statusOpacity: root.blinkOpacity

        Text {
            objectName: "sub2Label"
            // The far end's number: never read as markup.
            textFormat: Text.PlainText
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "MS Gothic"
            font.pixelSize: root.s2fontsize
            color: root.darkMode ? "#D0D2D6" : "#D3D3D2"
            text: root.sub2Label
        }
    }

    // Mute, keypad, hold, transfer
    Grid {
        id: buttons
        y: root.unit * 7.5
        width: root.width
        height: root.unit * 11
        columns: 2
        Repeater {
            model: [
                { label: "消音", name: "mic" },
                { label: "キーパッド", name: "pad" },
                { label: "保留", name: "pause" },
                { label: "転送", name: "transfer" }
            ]
            delegate: Item {
                width: buttons.width / 2
                height: buttons.height / 2
                Item {
                    id: face
                    anchors.fill: parent
                    Image {
                        id: icon
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: parent.height * 0.1
                        height: parent.height * 0.6
                        width: height
                        fillMode: Image.PreserveAspectFit
                        source: {
                            if (modelData.name === "mic")
                                return root.themed("oncall", root.micSelected ? "call1_icon100_mic_selected"
                                                                               : "call1_icon100_mic_normal")
                            if (modelData.name === "pad")
                                return root.themed("oncall", "call1_icon100_keyboard_normal")
                            if (modelData.name === "pause")
                                return root.themed("oncall", root.pauseSelected ? "call1_icon100_reserve_normal-1"
                                                                                 : "call1_icon100_reserve_normal")
                            return root.themed("oncall", "call1_icon100_transfer_normal")
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: modelData.name + "Label"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: icon.bottom
                        anchors.topMargin: 4
                        font.family: "MS Gothic"
                        font.pixelSize: root.bfontsize
                        color: root.enableButton ? (root.darkMode ? "#b4b7bd" : "#333333") : "#888888"
                        text: modelData.label
                    }
                }
                PressArea {
                    objectName: modelData.name + "Button"
                    anchors.fill: parent
                    target: face
                    enabled: root.enableButton
                    onClicked: {
                        if (modelData.name === "mic")
                            mOnCallView.slot_micbutton_click()
                        else if (modelData.name === "pad")
                            mOnCallView.slot_padbutton_click()
                        else if (modelData.name === "pause")
                            mOnCallView.slot_pausebutton_click()
                        else
                            mOnCallView.slot_transferbutton_click()
                    }
                }
            }
        }
    }

    // Hang-up, or reject and answer while ringing
    Item {
        y: root.unit * 19.5
        width: root.width
        height: root.unit * 3

        Image {
            objectName: "hangupButton"
            visible: !root.onReceive
            anchors.centerIn: parent
            height: parent.height
            width: height
            fillMode: Image.PreserveAspectFit
            source: root.themed("oncall", "call1_icon100_hangup")
            PressArea {
                anchors.fill: parent
                onClicked: mOnCallView.slot_hangupbutton_click()
            }
        }
        Item {
            visible: root.onReceive
            x: parent.width / 4 - width / 2
            height: parent.height
            width: height
            opacity: root.blinkOpacity
            Image {
                objectName: "rejectButton"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: root.themed("oncall", "call1_icon100_hangup")
                PressArea {
                    anchors.fill: parent
                    onClicked: mOnCallView.slot_hangupbutton_click()
                }
            }
        }
        Item {
            visible: root.onReceive
            x: parent.width * 3 / 4 - width / 2
            height: parent.height
            width: height
            opacity: root.blinkOpacity
            Image {
                objectName: "answerButton"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: root.themed("dialer", "number_icon100_dial_default")
                PressArea {
                    anchors.fill: parent
                    onClicked: mOnCallView.slot_answerbutton_click()
                }
            }
        }
    }
}

import QtQuick
import "qrc:/"

// The transfer in progress: the consultation call's header (target, organisation, number, status and
// time) on the accent colour, and the bottom strip with キャンセル and 転送.
Rectangle {
    id: root
    property bool darkMode: mOnTransferView.isDarkModeEnabled()
    property string mainLabel: ""
    property string sub1Label: ""
    property string sub2Label: ""
    property string callStatus: ""
    property int s1fontsize: 20
    property int s2fontsize: 14
    property int bfontsize: 15
    readonly property real unit: height / 24

    width: 270
    height: 480
    color: darkMode ? "#7367f0" : "#655CD0"

    function themed(name) {
        return darkMode ? "qrc:/images/transfer_dark/" + name + "_dark.png"
                        : "qrc:/images/transfer_light/" + name + ".png"
    }

    CallHeader {
        objectName: "header"
        width: root.width
        unit: root.unit
        darkMode: root.darkMode
        mainLabel: root.mainLabel
        sub1Label: root.sub1Label
        callStatus: root.callStatus
        s1fontsize: root.s1fontsize
        s2fontsize: root.s2fontsize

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

    // キャンセル and 転送
    Rectangle {
        objectName: "buttonStrip"
        y: root.height - height
        width: root.width
        height: 146
        color: root.darkMode ? "#283046" : "#FFFFFF"

        Repeater {
            model: [
                { label: "キャンセル", name: "cancel", image: "transfer_icon100_hangup_default" },
                { label: "転送", name: "transfer", image: "transfer_icon100_transfer2_default" }
            ]
            delegate: Item {
                x: index * root.width / 2
                width: root.width / 2
                height: parent.height
                Item {
                    id: face
                    anchors.fill: parent
                    Image {
                        id: icon
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 18
                        width: 70
                        height: 70
                        fillMode: Image.PreserveAspectFit
                        source: root.themed(modelData.image)
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: modelData.name + "Label"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: icon.bottom
                        anchors.topMargin: 8
                        font.family: "MS Gothic"
                        font.pixelSize: root.bfontsize
                        color: root.darkMode ? "#B4B7BD" : "#333333"
                        text: modelData.label
                    }
                }
                PressArea {
                    objectName: modelData.name + "Button"
                    anchors.fill: parent
                    target: face
                    onClicked: {
                        if (modelData.name === "cancel")
                            mOnTransferView.slot_cancel_click()
                        else
                            mOnTransferView.slot_transfer_click()
                    }
                }
            }
        }
    }
}

import QtQuick
import "qrc:/"

// The dialer: number display, keypad, outbound-number selector, dial and delete buttons.
Rectangle {
    id: root
    property bool darkMode: mDialerView.isDarkModeEnabled()
    property string dialnumbers: ""
    property bool enableComboBox: false
    property int curComboBoxIdx: -1
    property string comboPlaceholder: "通知番号選択"
    readonly property real unit: height / 24
    property int topbarHeight: Math.round(unit * 7)
    property bool padFocus: true
    readonly property int baseFont: Math.max(8, Math.min(30, Math.round(15 * height / 480)))
    readonly property var keyLabels: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "＊", "0", "#"]
    readonly property var keyChars: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]

    width: 270
    height: 481
    color: darkMode ? "#161d31" : "#FFFFFF"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(folder, name) {
        return darkMode ? "qrc:/images/" + folder + "_dark/" + name + "_dark.png"
                        : "qrc:/images/" + folder + "_light/" + name + ".png"
    }

    function pressKey(index) {
        dialnumbers += keyChars[index]
        mDialerView.slot_playPadButtonSound(index)
        padFocus = true
        keypad.forceActiveFocus()
    }

    function deleteLast() {
        if (dialnumbers.length > 0)
            dialnumbers = dialnumbers.substring(0, dialnumbers.length - 1)
    }

    onCurComboBoxIdxChanged: comboList.visible = false

    // Number display
    Text {
        textFormat: Text.PlainText
        objectName: "numberDisplay"
        x: 12
        width: parent.width - 24
        height: root.topbarHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideLeft
        font.family: pal.fontFamily
        font.pixelSize: root.baseFont * 2
        color: root.darkMode ? "white" : "#333333"
        text: root.dialnumbers
    }

    // Keypad
    Grid {
        id: keypad
        objectName: "keypad"
        focus: root.padFocus
        y: root.unit * 7
        width: parent.width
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
                        source: root.themed("dialer", "number_dialbutton14070_normal")
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        font.family: pal.fontFamily
                        font.pixelSize: root.baseFont * 1.4
                        color: root.darkMode ? "#b4b7bd" : "#333333"
                        text: root.keyLabels[index]
                    }
                }
                PressArea {
                    objectName: "key" + index
                    anchors.fill: parent
                    target: keyFace
                    onClicked: root.pressKey(index)
                }
            }
        }
        Keys.onPressed: function (event) {
            if (event.modifiers & Qt.ControlModifier) {
                if (event.key === Qt.Key_C)
                    mDialerView.slot_right_menu_copy_clicked()
                else if (event.key === Qt.Key_V)
                    mDialerView.slot_right_menu_paste_clicked()
                event.accepted = true
                return
            }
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
            } else if (event.key === Qt.Key_Backspace) {
                root.deleteLast()
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                mDialerView.slot_dialerbutton_click()
                event.accepted = true
            }
        }
    }

    // Outbound-number selector
    Item {
        id: selectorRow
        y: root.unit * 18
        width: parent.width
        height: root.unit * 2

        Text {
            textFormat: Text.PlainText
            objectName: "comboPlaceholder"
            visible: !root.enableComboBox
            anchors.centerIn: parent
            font.family: pal.fontFamily
            font.pixelSize: 14
            color: root.darkMode ? "#D3D3D2" : "#999999"
            text: root.comboPlaceholder
        }

        Rectangle {
            id: selector
            objectName: "comboBox"
            visible: root.enableComboBox
            anchors.centerIn: parent
            width: parent.width * 0.75
            height: parent.height * 0.9
            radius: height / 2
            color: root.darkMode ? "#3f4860" : "#FFFFFF"
            border.color: root.darkMode ? "#3b4253" : "#e1e1e1"
            border.width: 1
            readonly property var row: outPhoneNumbers.get(root.curComboBoxIdx)

            Image {
                id: phoneIcon
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: root.themed("dialer", "number_icon16_phone_default")
            }
            Column {
                anchors.left: phoneIcon.right
                anchors.leftMargin: 6
                anchors.right: arrow.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    textFormat: Text.PlainText
                    objectName: "comboText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    font.family: pal.fontFamily
                    font.pixelSize: 14
                    color: pal.mainText
                    text: selector.row.name !== undefined ? selector.row.name : ""
                }
                Text {
                    textFormat: Text.PlainText
                    visible: text !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.family: pal.fontFamily
                    font.pixelSize: 10
                    color: pal.secondaryText
                    text: selector.row.subname !== undefined ? selector.row.subname : ""
                }
            }
            Image {
                id: arrow
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                source: root.themed("dialer", "number_icon12_arrow_down_default")
            }
            PressArea {
                anchors.fill: parent
                onClicked: comboList.visible = !comboList.visible
            }
        }
    }

    // Dial row
    Item {
        y: root.unit * 20
        width: parent.width
        height: root.unit * 3
        Image {
            id: dialButton
            objectName: "dialButton"
            anchors.centerIn: parent
            height: parent.height * 0.9
            width: height
            fillMode: Image.PreserveAspectFit
            source: root.themed("dialer", "number_icon100_dial_default")
            PressArea {
                anchors.fill: parent
                onClicked: mDialerView.slot_dialerbutton_click()
            }
        }
        Image {
            id: deleteButton
            objectName: "deleteButton"
            x: parent.width * 5 / 6 - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            source: root.themed("dialer", "number_icon40_delete_default")
            Timer {
                id: clearTimer
                interval: 1000
                onTriggered: root.dialnumbers = ""
            }
            PressArea {
                anchors.fill: parent
                onPressed: clearTimer.start()
                onReleased: clearTimer.stop()
                onCanceled: clearTimer.stop()
                onClicked: root.deleteLast()
            }
        }
    }

    // The selector's list opens upwards over the keypad: at most four rows, scrolling beyond.
    Rectangle {
        id: comboList
        objectName: "comboList"
        visible: false
        z: 10
        width: selector.width
        x: (root.width - width) / 2
        height: Math.min(comboRows.count, 4) * 40 + 2
        y: selectorRow.y - height
        radius: 6
        color: root.darkMode ? "#3f4860" : "#FFFFFF"
        border.color: root.darkMode ? "#3b4253" : "#e1e1e1"
        ListView {
            id: comboRows
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            model: outPhoneNumbers
            delegate: Item {
                width: comboRows.width
                height: 40
                readonly property color rowColor: index === root.curComboBoxIdx
                                                  ? (root.darkMode ? "#7367f0" : "#655CD0")
                                                  : (root.darkMode ? "#B4B7BD" : "#333333")
                Column {
                    anchors.centerIn: parent
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.family: pal.fontFamily
                        font.pixelSize: 14
                        color: rowColor
                        text: name
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.family: pal.fontFamily
                        font.pixelSize: 12
                        color: rowColor
                        text: subname === "" ? "---" : subname
                    }
                }
                Rectangle {
                    visible: index < comboRows.count - 1
                    anchors.bottom: parent.bottom
                    x: 8
                    width: parent.width - 16
                    height: 1
                    opacity: 0.3
                    color: root.darkMode ? "#5A5F73" : "#CCCCCC"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.curComboBoxIdx = index
                        mDialerView.slot_combox_changedValue(index)
                        comboList.visible = false
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import "qrc:/"

// The online status picker: a title bar with back and 完了, the rows of myOnlineStatus in the sections
// ステータス and 時間 (the custom name and custom duration editors take the place of rows 0 and 1 while
// the user types), and the note about what the status does.
Rectangle {
    id: root
    property bool darkMode: mOnlineStatusView.isDarkModeEnabled()
    property int item_height: 40
    property bool showOKButton: false
    property bool showPrevButton: false
    property int time_selectedRow: -1
    property bool is_name_customed: false
    property bool is_time_customed: false
    property string custom_name: ""
    property string custom_time: ""

    width: 270
    height: 481
    color: darkMode ? "#161d31" : "#fbfbfb"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(name) {
        return root.darkMode ? "qrc:/images/status_dark/" + name + "_dark.png"
                             : "qrc:/images/status_light/" + name + ".png"
    }

    component Editor: TextField {
        height: 30
        leftPadding: 10
        rightPadding: 10
        verticalAlignment: TextInput.AlignVCenter
        font.family: pal.fontFamily
        font.pixelSize: 15
        color: pal.mainText
        placeholderText: "カスタマ..."
        placeholderTextColor: pal.secondaryText
        selectByMouse: true
        background: Rectangle {
            radius: 4
            color: pal.inputField
        }
    }

    Rectangle {
        id: topBar
        width: root.width
        height: 33
        color: pal.titleBar

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "ステータス設定"
            font.family: pal.fontFamily
            font.pixelSize: 15
            color: "#FFFFFF"
        }
        Image {
            id: prevButton
            objectName: "prevButton"
            visible: root.showPrevButton
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            // The light set's back arrow is drawn for the white title text on the accent bar.
            source: "qrc:/images/status_light/status_icon24_back_default.png"
            PressArea {
                anchors.fill: parent
                anchors.margins: -4
                onClicked: mOnlineStatusView.slot_prev_click()
            }
        }
        Text {
            textFormat: Text.PlainText
            id: okButton
            objectName: "okButton"
            visible: root.showOKButton
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "完了"
            font.family: pal.fontFamily
            font.pixelSize: 15
            color: "#FFFFFF"
            PressArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: mOnlineStatusView.slot_ok_click()
            }
        }
    }

    ListView {
        id: listView
        objectName: "listView"
        y: topBar.height
        width: root.width
        height: root.height - 83
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: myOnlineStatus
        ScrollBar.vertical: ScrollBar {}

        section.property: "section"
        section.delegate: Item {
            required property string section
            width: listView.width
            height: 36
            Text {
                textFormat: Text.PlainText
                x: 15
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                text: parent.section
                font.family: pal.fontFamily
                font.pixelSize: 13
                color: root.darkMode ? "#676D7D" : "#999999"
            }
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property string light_Image
            required property string dark_Image
            required property string name
            required property string status
            required property bool ischeck
            required property bool isBigImage
            readonly property bool nameEditor: root.is_name_customed && index === 0
            readonly property bool timeEditor: root.is_time_customed && index === 1
            // 詳細設定 belongs to the status page (no back button there), not to 着信可 nor to the
            // entry row of a new name.
            readonly property bool hasDetail: !root.showPrevButton && index > 0 && index < listView.count - 1

            objectName: "row_" + index
            width: listView.width
            height: root.item_height
            color: pal.panelBackground

            Rectangle {
                anchors.bottom: parent.bottom
                x: 15
                width: parent.width - 15
                height: 1
                color: pal.separator
            }

            MouseArea {
                anchors.fill: parent
                enabled: !row.nameEditor && !row.timeEditor
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton) {
                        const at = mapToGlobal(mouse.x, mouse.y)
                        mOnlineStatusView.slot_popmenu_row_at(row.index, Qt.point(at.x, at.y))
                    } else {
                        mOnlineStatusView.slot_didselect_row_at(row.index)
                    }
                }
            }

            Item {
                id: plainRow
                anchors.fill: parent
                visible: !row.nameEditor && !row.timeEditor

                Image {
                    id: icon
                    x: row.isBigImage ? 14 : 22
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.isBigImage ? 24 : 8
                    height: width
                    source: root.darkMode ? row.dark_Image : row.light_Image
                }
                // With an end line the name line makes room for 詳細設定 and the end line takes the
                // whole width (the end of an active status does not fit beside the link at 270 px).
                Column {
                    id: nameColumn
                    x: 50
                    width: parent.width - x - 10
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        textFormat: Text.PlainText
                        id: nameText
                        objectName: "rowName_" + row.index
                        width: parent.width - (row.hasDetail ? detail.width + 15 : 34)
                        text: row.name
                        elide: Text.ElideRight
                        font.family: pal.fontFamily
                        font.pixelSize: 15
                        color: pal.mainText
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "rowStatus_" + row.index
                        visible: row.status !== ""
                        width: parent.width
                        text: row.status
                        elide: Text.ElideRight
                        font.family: pal.fontFamily
                        font.pixelSize: 14
                        color: pal.secondaryText
                    }
                }
                Image {
                    objectName: "tick_" + row.index
                    visible: row.ischeck
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    source: root.themed("status_icon24_check_default")
                }
                Text {
                    textFormat: Text.PlainText
                    id: detail
                    objectName: "detail_" + row.index
                    visible: row.hasDetail
                    anchors.right: parent.right
                    anchors.rightMargin: 15
                    y: row.status === "" ? (parent.height - height) / 2
                                         : nameColumn.y + (nameText.height - height) / 2
                    text: "詳細設定"
                    font.family: pal.fontFamily
                    font.pixelSize: 13
                    color: pal.accentText
                    PressArea {
                        anchors.fill: parent
                        anchors.margins: -8
                        onClicked: mOnlineStatusView.slot_didselect_detail_row_at(row.index)
                    }
                }
            }

            Editor {
                objectName: row.nameEditor ? "customNameEditor" : ""
                visible: row.nameEditor
                x: 15
                width: parent.width - 30
                anchors.verticalCenter: parent.verticalCenter
                text: root.custom_name
                onTextEdited: {
                    root.custom_name = text
                    mOnlineStatusView.slot_update_custom_name(text)
                }
            }

            Row {
                visible: row.timeEditor
                x: 15
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                Editor {
                    id: timeField
                    objectName: row.timeEditor ? "customTimeEditor" : ""
                    width: row.width - 30 - unitBox.width - 8
                    text: root.custom_time
                    maximumLength: 6
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: RegularExpressionValidator { regularExpression: /[0-9]+/ }
                    onTextEdited: {
                        root.custom_time = text
                        mOnlineStatusView.slot_update_custom_time(text, unitBox.currentText)
                    }
                }
                ComboBox {
                    id: unitBox
                    objectName: row.timeEditor ? "unitBox" : ""
                    width: 80
                    height: 30
                    model: ["分", "時間", "日"]
                    font.family: pal.fontFamily
                    font.pixelSize: 14
                    onActivated: mOnlineStatusView.slot_update_custom_time(timeField.text, currentText)
                    background: Rectangle {
                        radius: 4
                        color: pal.inputField
                    }
                    contentItem: Text {
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        text: unitBox.displayText
                        font: unitBox.font
                        color: pal.mainText
                    }
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "footerNote"
        x: 15
        width: root.width - 30
        height: 42
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: "外線から不在時に着信があった時、AIが読み上げるステータスを設定できます。内線の場合はステータスに関わらず着信します。"
        font.family: pal.fontFamily
        font.pixelSize: 12
        color: pal.secondaryText
    }
}

import QtQuick

// The error area of the list screens and the detail overlay: a bold title, the error text and a
// pill-shaped "再試行" button. Visible exactly when errString is not empty.
Item {
    id: area
    property AppPalette pal
    property string errTitle: ""
    property string errString: ""
    // The list screens hide the retry button when there is nothing to retry (no entries at all).
    property bool retryVisible: true
    signal retry()

    visible: errString !== ""
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.family: area.pal.fontFamily
            font.pixelSize: 17
            font.bold: true
            color: area.pal.mainText
            text: area.errTitle !== "" ? area.errTitle : area.pal.defaultErrorTitle
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.family: area.pal.fontFamily
            font.pixelSize: 15
            color: area.pal.secondaryText
            text: area.errString
        }
        Rectangle {
            objectName: "retryButton"
            visible: area.retryVisible
            anchors.horizontalCenter: parent.horizontalCenter
            width: 90
            height: 30
            radius: 15
            color: retryPress.pressed ? area.pal.filledButtonPressed : area.pal.filledButton
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                font.family: area.pal.fontFamily
                font.pixelSize: 14
                color: "#FFFFFF"
                text: "再試行"
            }
            PressArea {
                id: retryPress
                anchors.fill: parent
                onClicked: area.retry()
            }
        }
    }
}

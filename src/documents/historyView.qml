import QtQuick
import QtQuick.Controls
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

// The call history list: rows grouped under their dates, unanswered calls in red, the paging trigger
// near the end, the error area and the busy indicator.
Rectangle {
    id: root
    property bool darkMode: mHistoryView.isDarkModeEnabled()
    property bool showprogressBar: false
    property int item_height: 54
    property string err_string: ""
    property string err_title: ""
    property int curIndex: -1
    property bool retry_button_enabled: true
    property int right_padding: 8
    property int button_width: 20

    width: 270
    height: 480
    color: pal.listBackground

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function icon(name) {
        return root.darkMode ? "qrc:/images/history_dark/" + name + "_dark.png"
                             : "qrc:/images/history_light/" + name + ".png"
    }

    ListView {
        id: listView
        objectName: "listView"
        anchors.fill: parent
        clip: true
        visible: root.err_string === ""
        model: myHistory
        flickDeceleration: 1500
        maximumFlickVelocity: 1500
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        function scrollToIndex(idx) {
            positionViewAtIndex(idx, ListView.SnapPosition)
        }

        // Asks for the next page once the view's bottom reaches the fifth item from the end (date
        // headers count as items of a row's height).
        onContentYChanged: {
            var s = myHistory.getTotalCount() - 5
            var position = contentY - originY
            if (position + height >= s * root.item_height && position < (s + 1) * root.item_height)
                mHistoryView.slot_get_nextpage_data()
        }

        section.property: "startAtDate"
        section.criteria: ViewSection.FullString
        section.delegate: Rectangle {
            required property string section
            width: ListView.view.width
            height: 36
            color: pal.listBackground
            Text {
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                font.family: pal.fontFamily
                font.pixelSize: 14
                color: pal.secondaryText
                text: parent.section
            }
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property bool answered
            required property bool dialout
            required property string main
            required property string secondary
            required property string startAtTime
            required property string lastAction
            required property bool isNewContact

            objectName: "historyRow" + index
            width: ListView.view.width
            height: root.item_height
            color: index === root.curIndex ? pal.selectedRow : pal.panelBackground

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: pal.separator
            }

            Image {
                objectName: "dialoutIcon"
                x: 8
                y: 14
                width: 12
                height: 12
                visible: row.dialout
                source: row.dialout ? root.icon("history_icon12_dialout_default") : ""
            }

            Text {
                textFormat: Text.PlainText
                objectName: "mainText"
                x: 30
                y: 9
                width: row.width - 30 - 84
                elide: Text.ElideRight
                font.family: pal.fontFamily
                font.pixelSize: 15
                color: row.answered ? pal.mainText : "#EA5455"
                text: row.main
            }
            Text {
                textFormat: Text.PlainText
                x: 30
                y: 28
                width: pill.x - 30 - 4
                elide: Text.ElideRight
                font.family: pal.fontFamily
                font.pixelSize: 15
                color: pal.secondaryText
                text: row.secondary
            }

            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: pill.horizontalCenter
                y: 12
                font.family: pal.fontFamily
                font.pixelSize: 12
                color: pal.secondaryText
                text: row.startAtTime
            }
            Rectangle {
                id: pill
                objectName: "lastActionPill"
                visible: row.lastAction !== ""
                height: 20
                radius: 10
                y: 28
                width: pillText.implicitWidth + 20
                x: row.width - 2 * root.right_padding - root.button_width - width
                color: root.darkMode ? "#384056" : "#f2f2f2"
                Text {
                    textFormat: Text.PlainText
                    id: pillText
                    anchors.centerIn: parent
                    font.family: pal.fontFamily
                    font.pixelSize: 12
                    color: root.darkMode ? "#B4B7BD" : "#909095"
                    text: row.lastAction
                }
            }

            PressArea {
                anchors.fill: parent
                onClicked: {
                    root.curIndex = row.index
                    mHistoryView.slot_didselect_row_at(row.index)
                }
            }

            Image {
                objectName: "addIcon"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                visible: row.isNewContact
                source: row.isNewContact ? root.icon("history_icon20_add_default") : ""
            }
        }
    }

    ErrorArea {
        objectName: "errorArea"
        x: 20
        y: 90
        width: parent.width - 40
        pal: pal
        errTitle: root.err_title
        errString: root.err_string
        retryVisible: root.retry_button_enabled
        onRetry: mHistoryView.slot_reload_click()
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -20
        running: root.showprogressBar
        visible: root.showprogressBar
        palette.text: pal.busyIndicator
    }
}

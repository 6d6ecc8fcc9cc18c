import QtQuick
import QtQuick.Controls

// The terms of use. With hasButtons (first run) the agreement bar is shown at the bottom.
Rectangle {
    id: root
    width: 270
    height: 480
    property bool darkMode: mTermsView.isDarkModeEnabled()
    property bool hasButtons: true
    color: darkMode ? "#283046" : "#FFFFFF"

    Rectangle {
        id: titleBar
        width: parent.width
        height: 33
        color: root.darkMode ? "#7367f0" : "#655CD0"
        Text {
            anchors.centerIn: parent
            text: "ヴァントゥAIサービス利用規約"
            font.family: "MS Gothic"
            font.pixelSize: 15
            color: root.darkMode ? "#d0d2d6" : "#FFFFFF"
        }
    }

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.topMargin: 40
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: root.hasButtons ? buttonBar.top : parent.bottom
        anchors.margins: 10
        contentHeight: notice.paintedHeight
        clip: true
        TextEdit {
            id: notice
            objectName: "termsNotice"
            width: scroller.width
            readOnly: true
            selectByMouse: false
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.RichText
            font.family: "MS Gothic"
            font.pixelSize: 15
            color: root.darkMode ? "#B4B7BD" : "#333333"
            text: "本アプリは、ヴァントゥAIサービスをご契約のお客様が、会社の電話番号で発信・着信するための"
                  + "ソフトフォンです。ご利用にあたっては、通話内容・通話履歴・電話帳の取り扱いを含め、"
                  + "サービス利用規約に同意いただく必要があります。<br><br>"
                  + "アカウントの情報および通話の設定は、このパソコンに保存されます。"
                  + "共有のパソコンでご利用の場合は、使用後にログアウトしてください。<br><br>"
                  + "<a href=\"terms\" style=\"color:#1356CC\">ヴァントゥAIサービス利用規約</a>"
            onLinkActivated: mTermsView.openTermsLink()
        }
    }

    Rectangle {
        id: buttonBar
        visible: root.hasButtons
        anchors.bottom: parent.bottom
        width: parent.width
        height: 50
        color: root.darkMode ? "#1C1C1E" : "#F2F2F7"

        component BarButton: Rectangle {
            id: button
            property alias label: caption.text
            signal clicked()
            width: 90
            height: 30
            radius: 6
            color: root.darkMode ? "#1C1C1E" : "#F1F2F6"
            opacity: area.pressed ? 0.7 : 1
            scale: area.pressed ? 0.9 : 1
            Text {
                id: caption
                anchors.centerIn: parent
                font.family: "MS Gothic"
                font.pixelSize: 15
                color: root.darkMode ? "#0086FF" : "#4283F1"
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: button.clicked()
            }
        }

        BarButton {
            objectName: "disagreeButton"
            label: "同意しない"
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            onClicked: mTermsView.slot_disagressbutton_click()
        }
        BarButton {
            objectName: "agreeButton"
            label: "同意する"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            onClicked: mTermsView.slot_agressbutton_click()
        }
    }
}

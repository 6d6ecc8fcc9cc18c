import QtQuick
import QtQuick.Controls

// Sign-in with e-mail and password.
Rectangle {
    id: root
    property bool darkMode: mLoginView.isDarkModeEnabled()
    property bool showprogressBar: false
    color: darkMode ? "#283046" : "#FFFFFF"

    Text {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        text: "ヴァントゥAI"
        font.family: "MS Gothic"
        font.pixelSize: 24
        font.bold: true
        color: root.darkMode ? "#7367F0" : "#655CD0"
    }

    component Field: TextField {
        width: 224
        height: 30
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: "MS Gothic"
        font.pixelSize: 13
        color: root.darkMode ? "#B4B7BD" : "#333333"
        placeholderTextColor: root.darkMode ? "#676D7D" : "#999999"
        background: Rectangle { radius: 4; color: root.darkMode ? "#3F4860" : "#ebebeb" }
    }

    Field {
        objectName: "emailText"
        y: 150
        placeholderText: "メールアドレス"
        inputMethodHints: Qt.ImhEmailCharactersOnly
    }
    Field {
        objectName: "pwText"
        y: 190
        placeholderText: "パスワード"
        echoMode: TextInput.Password
        onAccepted: mLoginView.slot_loginbutton_click()
    }

    Rectangle {
        objectName: "loginButton"
        y: 238
        width: 224
        height: 30
        radius: 15
        anchors.horizontalCenter: parent.horizontalCenter
        color: area.pressed ? (root.darkMode ? "#7060F0" : "#6050c0") : (root.darkMode ? "#7367F0" : "#7266da")
        opacity: area.pressed ? 0.7 : 1
        scale: area.pressed ? 0.9 : 1
        Text {
            anchors.centerIn: parent
            text: "ログイン"
            font.family: "MS Gothic"
            font.pixelSize: 15
            color: "#FFFFFF"
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: mLoginView.slot_loginbutton_click()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        running: root.showprogressBar
        visible: root.showprogressBar
    }
}

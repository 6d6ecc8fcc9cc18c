import QtQuick
import QtQuick.Controls
// The shared components (AppPalette, PressArea, ...) at the resource root.
import "qrc:/"

// The sign-in screen: logo, e-mail and password, the sign-in button, the three single sign-on
// buttons, the account server in use when it is not the default one, the busy indicator, the
// "ログイン処理中..." alert and the hidden server selector.
Rectangle {
    id: root
    property bool darkMode: mLoginView.isDarkModeEnabled()
    property bool showPW: false
    property bool showprogressBar: false
    property bool showAlert: false
    property bool showServerFlag: false
    property string serveraddr: "xxx.xxx.xxx"
    property bool showServerSelect: false
    property bool deleteServerMode: false

    width: 270
    height: 480
    color: darkMode ? "#161d31" : "#fbfbfb"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(folder, name) {
        return root.darkMode ? "qrc:/images/" + folder + "_dark/" + name + "_dark.png"
                             : "qrc:/images/" + folder + "_light/" + name + ".png"
    }

    Image {
        objectName: "logoImage"
        x: (root.width - width) / 2
        y: 55
        width: 204
        height: 37
        source: root.themed("logo", "logo_wide204x37")
        MouseArea {
            anchors.fill: parent
            onClicked: mLoginView.slot_logoImage_click()
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "logoLabel"
        x: (root.width - width) / 2
        y: 112
        font.family: pal.fontFamily
        font.pixelSize: 16
        color: pal.accentText
        text: "ログイン"
        MouseArea {
            anchors.fill: parent
            onClicked: mLoginView.slot_logoLabel_click()
        }
    }

    component Field: TextField {
        width: 224
        height: 30
        x: (root.width - width) / 2
        leftPadding: 15
        rightPadding: 15
        verticalAlignment: TextInput.AlignVCenter
        font.family: pal.fontFamily
        font.pixelSize: 13
        color: pal.mainText
        placeholderTextColor: pal.secondaryText
        selectByMouse: true
        background: Rectangle {
            radius: 15
            color: pal.inputField
        }
    }

    Field {
        id: emailField
        objectName: "emailText"
        y: 153
        placeholderText: "メールアドレス"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: passwordField.forceActiveFocus()
    }

    Field {
        id: passwordField
        objectName: "pwText"
        y: 185
        rightPadding: 36
        placeholderText: "パスワード"
        echoMode: root.showPW ? TextInput.Normal : TextInput.Password
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText
        onAccepted: mLoginView.slot_loginbutton_click()

        Image {
            objectName: "eyeIcon"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: root.themed("login", root.showPW ? "login_icon16_eye_open" : "login_icon16_eye_closed")
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: root.showPW = !root.showPW
            }
        }
    }

    Rectangle {
        objectName: "loginButton"
        x: (root.width - width) / 2
        y: 238
        width: 224
        height: 30
        radius: 15
        color: loginPress.pressed ? pal.filledButtonPressed : pal.filledButton
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            font.family: pal.fontFamily
            font.pixelSize: 14
            color: "#FFFFFF"
            text: "ログイン"
        }
        PressArea {
            id: loginPress
            anchors.fill: parent
            onClicked: mLoginView.slot_loginbutton_click()
        }
    }

    // "または" between two short lines.
    Item {
        x: 0
        y: 284
        width: root.width
        height: 11
        Text {
            textFormat: Text.PlainText
            id: orText
            anchors.centerIn: parent
            font.family: pal.fontFamily
            font.pixelSize: 11
            color: pal.secondaryText
            text: "または"
        }
        Rectangle {
            anchors.right: orText.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 1
            color: pal.separator
        }
        Rectangle {
            anchors.left: orText.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 1
            color: pal.separator
        }
    }

    Repeater {
        model: [
            { name: "appleButton", icon: "login_icon30_apple", offset: -70 },
            { name: "googleButton", icon: "login_icon30_google", offset: 0 },
            { name: "microsoftButton", icon: "login_icon30_microsoft", offset: 70 }
        ]
        delegate: Image {
            objectName: modelData.name
            x: (root.width - width) / 2 + modelData.offset
            y: 322
            width: 30
            height: 30
            source: root.themed("login", modelData.icon)
            PressArea {
                anchors.fill: parent
                onClicked: {
                    if (modelData.offset < 0)
                        mLoginView.slot_applebutton_click()
                    else if (modelData.offset === 0)
                        mLoginView.slot_googlebutton_click()
                    else
                        mLoginView.slot_microsoftbutton_click()
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "serverHeading"
        visible: root.showServerFlag
        x: (root.width - width) / 2
        y: 420
        font.family: pal.fontFamily
        font.pixelSize: 11
        color: pal.secondaryText
        text: "サーバー"
    }
    Text {
        textFormat: Text.PlainText
        objectName: "serverAddress"
        visible: root.showServerFlag
        x: (root.width - width) / 2
        y: 438
        font.family: pal.fontFamily
        font.pixelSize: 11
        color: pal.secondaryText
        text: root.serveraddr
    }

    BusyIndicator {
        objectName: "progressBar"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        running: root.showprogressBar
        visible: root.showprogressBar
        palette.dark: pal.busyIndicator
    }

    // The translucent layer under the alert and the selector; it swallows every click.
    component Shade: Rectangle {
        anchors.fill: parent
        color: root.darkMode ? "#B64F4F4F" : "#B3999999"
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Shade {
        objectName: "alertLayer"
        visible: root.showAlert
        Rectangle {
            anchors.centerIn: parent
            width: 200
            height: 140
            radius: 10
            color: pal.panelBackground
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                y: 40
                font.family: pal.fontFamily
                font.pixelSize: 14
                color: pal.mainText
                text: "ログイン処理中..."
            }
            Rectangle {
                objectName: "alertCancelButton"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 86
                width: 120
                height: 30
                radius: 15
                color: alertPress.pressed ? pal.filledButtonPressed : pal.filledButton
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    font.family: pal.fontFamily
                    font.pixelSize: 14
                    color: "#FFFFFF"
                    text: "キャンセル"
                }
                PressArea {
                    id: alertPress
                    anchors.fill: parent
                    onClicked: mLoginView.slot_alert_cancel_click()
                }
            }
        }
    }

    Shade {
        objectName: "serverSelectLayer"
        visible: root.showServerSelect
        Rectangle {
            id: sheet
            x: 0
            y: root.height / 4
            width: root.width
            height: root.height - y
            radius: 10
            color: pal.panelBackground
            Text {
                textFormat: Text.PlainText
                objectName: "serverSelectTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 14
                font.family: pal.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: pal.mainText
                text: root.deleteServerMode ? "削除するサーバーを選択" : "サーバーを選択"
            }
            ListView {
                objectName: "serverList"
                x: 0
                y: 44
                width: parent.width
                height: parent.height - y
                clip: true
                model: myServerList
                boundsBehavior: Flickable.StopAtBounds
                delegate: Item {
                    objectName: "serverRow" + index
                    width: ListView.view.width
                    height: 39
                    Rectangle {
                        anchors.top: parent.top
                        width: parent.width
                        height: 1
                        color: pal.separator
                    }
                    Text {
                        textFormat: Text.PlainText
                        id: rowText
                        anchors.centerIn: parent
                        font.family: pal.fontFamily
                        font.pixelSize: 14
                        color: pal.accentText
                        text: name
                    }
                    PressArea {
                        anchors.fill: parent
                        target: rowText
                        onClicked: mLoginView.slot_didselect_server(name, address)
                    }
                }
            }
        }
    }
}

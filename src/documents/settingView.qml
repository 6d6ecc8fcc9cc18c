import QtQuick
import QtQuick.Controls
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

// The settings menu: account and sign-out, about and terms, media settings, the start-at-login and
// debug switches, and the exit row. Sections 8 pixels apart; rows of 40 pixels; the row whose number
// is secIndex is highlighted.
Rectangle {
    id: root
    property bool darkMode: mSettingView.isDarkModeEnabled()
    property string loginType: ""
    property string loginName: ""
    property int secIndex: -1
    property bool debugMode: false
    property bool autostart: false
    property int ssfontsize: 12
    property int sfontsize: 14
    property int bfontsize: 15

    width: 270
    height: 480
    color: darkMode ? "#151D32" : "#fbfbfb"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(name) {
        return root.darkMode ? "qrc:/images/setting_dark/" + name + "_dark.png"
                             : "qrc:/images/setting_light/" + name + ".png"
    }

    component SectionHeader: Text {
        x: 15
        width: root.width - 30
        height: 24
        verticalAlignment: Text.AlignVCenter
        font.family: pal.fontFamily
        font.pixelSize: root.ssfontsize
        color: pal.secondaryText
    }

    // A menu row: background by selection, optional icon, label and chevron, separator at its top.
    component MenuRow: Rectangle {
        id: menuRow
        property int rowIndex: -1
        property string icon: ""
        property string label: ""
        property bool chevron: false
        property bool topSeparator: false
        default property alias extra: rightSide.data
        signal clicked()
        width: root.width
        height: 40
        color: rowIndex >= 0 && root.secIndex === rowIndex ? (root.darkMode ? "#343D55" : "#ebebeb")
                                                         : (root.darkMode ? "#283046" : "#FFFFFF")
        Item {
            id: rowContent
            anchors.fill: parent
            Image {
                id: rowIcon
                visible: menuRow.icon !== ""
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: menuRow.icon !== "" ? root.themed(menuRow.icon) : ""
            }
            Text {
                textFormat: Text.PlainText
                x: 45
                anchors.verticalCenter: parent.verticalCenter
                font.family: pal.fontFamily
                font.pixelSize: root.sfontsize
                color: pal.mainText
                text: menuRow.label
            }
            Image {
                visible: menuRow.chevron
                anchors.right: parent.right
                anchors.rightMargin: 15
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                source: root.themed("setting_icon12_chevron_right_default")
            }
        }
        PressArea {
            anchors.fill: parent
            target: rowContent
            onClicked: menuRow.clicked()
        }
        Item {
            id: rightSide
            anchors.fill: parent
        }
        Rectangle {
            visible: menuRow.topSeparator
            anchors.top: parent.top
            x: 15
            width: parent.width - 15
            height: 1
            color: pal.separator
        }
    }

    // The row switches: green track when on.
    component RowSwitch: Switch {
        id: rowSwitch
        property string trackName: ""
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        padding: 0
        indicator: Rectangle {
            objectName: rowSwitch.trackName
            implicitWidth: 40
            implicitHeight: 22
            radius: 11
            color: rowSwitch.checked ? "#18bf5a" : (root.darkMode ? "#676d7d" : "#ffffff")
            border.width: root.darkMode || rowSwitch.checked ? 0 : 1
            border.color: pal.separator
            Rectangle {
                x: rowSwitch.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 9
                color: root.darkMode ? "#d0d2d6" : "#ffffff"
                border.width: root.darkMode ? 0 : 1
                border.color: pal.separator
            }
        }
    }

    Column {
        id: accountSection
        objectName: "accountSection"
        x: 0
        y: 8
        width: root.width
        SectionHeader { text: "アカウント設定" }
        MenuRow {
            objectName: "accountRow"
            rowIndex: 0
            icon: "setting_icon20_account_default"
            label: root.loginType
            onClicked: {
                root.secIndex = 0
                mSettingView.slot_account_click()
            }
            Text {
                textFormat: Text.PlainText
                objectName: "loginName"
                anchors.right: parent.right
                anchors.rightMargin: 15
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - 150)
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignRight
                font.family: pal.fontFamily
                font.pixelSize: root.ssfontsize
                color: pal.secondaryText
                text: root.loginName
            }
        }
        Rectangle {
            objectName: "logoutRow"
            width: root.width
            height: 40
            color: root.darkMode ? "#283046" : "#FFFFFF"
            Row {
                id: logoutContent
                anchors.centerIn: parent
                spacing: 6
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: root.themed("setting_icon16_logout_default")
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: pal.fontFamily
                    font.pixelSize: root.sfontsize
                    color: pal.accentText
                    text: "ログアウト"
                }
            }
            PressArea {
                anchors.fill: parent
                target: logoutContent
                onClicked: mSettingView.slot_logoutbutton_click()
            }
            Rectangle {
                anchors.top: parent.top
                x: 15
                width: parent.width - 15
                height: 1
                color: pal.separator
            }
        }
    }

    Column {
        id: aboutSection
        objectName: "aboutSection"
        x: 0
        anchors.top: accountSection.bottom
        anchors.topMargin: 8
        width: root.width
        SectionHeader { text: "ヴァントゥAIについて" }
        MenuRow {
            objectName: "aboutRow"
            rowIndex: 1
            icon: "setting_icon20_about_default"
            label: "バージョン情報"
            chevron: true
            onClicked: {
                root.secIndex = 1
                mSettingView.slot_aboutbutton_click()
            }
        }
        MenuRow {
            objectName: "termsRow"
            rowIndex: 2
            icon: "setting_icon20_terms_default"
            label: "利用規約"
            chevron: true
            topSeparator: true
            onClicked: {
                root.secIndex = 2
                mSettingView.slot_termsbutton_click()
            }
        }
    }

    Column {
        id: otherSection
        objectName: "otherSection"
        x: 0
        anchors.top: aboutSection.bottom
        anchors.topMargin: 8
        width: root.width
        SectionHeader { text: "その他設定" }
        MenuRow {
            objectName: "mediaRow"
            rowIndex: 3
            icon: "setting_icon20_media_default"
            label: "メディア設定"
            chevron: true
            onClicked: {
                root.secIndex = 3
                mSettingView.slot_mediasetting_click()
            }
        }
        MenuRow {
            objectName: "autostartRow"
            rowIndex: 5
            icon: "setting_icon20_autostart_default"
            label: "ログイン時に起動"
            topSeparator: true
            // Elsewhere on the row: the switch changes too (the row has nothing else to open).
            onClicked: {
                root.secIndex = 5
                mSettingView.slot_autostart_click(!root.autostart)
            }
            RowSwitch {
                id: autostartSwitch
                objectName: "autostartSwitch"
                trackName: "autostartTrack"
                checked: root.autostart
                onToggled: {
                    const wanted = checked
                    checked = Qt.binding(function() { return root.autostart })
                    root.secIndex = 5
                    mSettingView.slot_autostart_click(wanted)
                }
            }
        }
        MenuRow {
            objectName: "debugRow"
            rowIndex: 4
            icon: "setting_icon20_debug_default"
            label: "デバッグモード"
            topSeparator: true
            // Elsewhere on the row: the switch keeps its state.
            onClicked: {
                root.secIndex = 4
                mSettingView.slot_debugbutton_click(debugSwitch.checked)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "debugLevel"
                anchors.right: debugSwitch.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                font.family: pal.fontFamily
                font.pixelSize: root.ssfontsize
                color: pal.secondaryText
                text: root.debugMode ? "詳細" : "一般"
            }
            RowSwitch {
                id: debugSwitch
                objectName: "debugSwitch"
                trackName: "debugTrack"
                checked: root.debugMode
                onToggled: {
                    root.debugMode = checked
                    checked = Qt.binding(function() { return root.debugMode })
                    root.secIndex = 4
                    mSettingView.slot_debugbutton_click(root.debugMode)
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "debugDescription"
            x: 15
            width: root.width - 30
            topPadding: 4
            wrapMode: Text.Wrap
            font.family: pal.fontFamily
            font.pixelSize: 12
            color: "#808080"
            text: root.debugMode ? "アプリに障害が発生したときに有用なアプリケーションログの詳細な保存設定"
                                 : "自動的にパソコンに保存されるアプリケーションログの保存設定"
        }
    }

    // The tray menu's 終了 in the window: on a desktop without a tray the window is the only way out.
    Rectangle {
        objectName: "exitRow"
        anchors.top: otherSection.bottom
        anchors.topMargin: 8
        width: root.width
        height: 40
        color: root.darkMode ? "#283046" : "#FFFFFF"
        Text {
            id: exitLabel
            textFormat: Text.PlainText
            anchors.centerIn: parent
            font.family: pal.fontFamily
            font.pixelSize: root.sfontsize
            color: pal.accentText
            text: "終了"
        }
        PressArea {
            anchors.fill: parent
            target: exitLabel
            onClicked: mSettingView.slot_exit_click()
        }
    }
}

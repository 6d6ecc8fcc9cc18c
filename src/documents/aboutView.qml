import QtQuick
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

// The version page: the logo, the program and SIP library versions, the account server
// when it is not the default one, the links to the provider's site, its contact page and the
// open-source licences, and the provider.
Rectangle {
    id: root
    property bool darkMode: mAboutView.isDarkModeEnabled()
    property string str_version: ""
    property string linphone_version: ""
    property string sdk_version: "linphone SDK "
    property bool showServerFlag: false
    property string serveraddr: "xxx.xxx.xxx"
    property int sfontsize: 12
    property int bfontsize: 15
    property int heightunit: 20

    width: 270
    height: 480
    color: darkMode ? "#283046" : "#fbfbfb"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(name) {
        return root.darkMode ? "qrc:/images/logo_dark/" + name + "_dark.png"
                             : "qrc:/images/logo_light/" + name + ".png"
    }

    Rectangle {
        objectName: "titleBar"
        width: root.width
        height: 33
        color: pal.titleBar
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            font.family: pal.fontFamily
            font.pixelSize: root.bfontsize
            color: pal.titleBarText
            text: "バージョン情報"
        }
    }

    Column {
        id: content
        x: 0
        y: 33 + 4 * root.heightunit
        width: root.width
        spacing: root.heightunit / 2

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 204
            height: 37
            source: root.themed("logo_wide204x37")
        }
        Item { width: 1; height: root.heightunit / 2 }
        Text {
            textFormat: Text.PlainText
            objectName: "appVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: pal.fontFamily
            font.pixelSize: root.bfontsize
            color: pal.mainText
            text: root.str_version
        }
        Text {
            textFormat: Text.PlainText
            objectName: "sdkVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: pal.fontFamily
            font.pixelSize: root.sfontsize
            color: pal.secondaryText
            text: root.sdk_version + root.linphone_version
        }
        Item { width: 1; height: root.heightunit / 2 }
        Text {
            textFormat: Text.PlainText
            objectName: "serverHeading"
            visible: root.showServerFlag
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: pal.fontFamily
            font.pixelSize: root.sfontsize
            color: pal.secondaryText
            text: "サーバー"
        }
        Text {
            textFormat: Text.PlainText
            objectName: "serverAddress"
            visible: root.showServerFlag
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: pal.fontFamily
            font.pixelSize: root.sfontsize
            color: pal.accentText
            text: root.serveraddr
        }
    }

    // The provider's site and contact page (system browser) and the licence page (right pane).
    component LinkText: Text {
        id: link
        signal activated()
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: pal.fontFamily
        font.pixelSize: root.sfontsize
        font.underline: true
        color: pal.accentText
        PressArea {
            anchors.fill: parent
            anchors.margins: -4
            target: link
            onClicked: link.activated()
        }
    }

    Column {
        objectName: "links"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: providerLine.top
        anchors.bottomMargin: root.heightunit
        spacing: root.heightunit / 2
        LinkText {
            objectName: "siteLink"
            text: "公式サイト"
            onActivated: mAboutView.openProviderSite()
        }
        LinkText {
            objectName: "contactLink"
            text: "お問い合わせ"
            onActivated: mAboutView.openProviderContact()
        }
        LinkText {
            objectName: "licenseLink"
            text: "オープンソースライセンス"
            onActivated: mAboutView.showLicenses()
        }
    }

    Text {
        id: providerLine
        textFormat: Text.PlainText
        objectName: "providerLine"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.heightunit
        font.family: pal.fontFamily
        font.pixelSize: root.sfontsize
        color: pal.secondaryText
        text: "© Brelko  ヴァントゥAI"
    }
}

import QtQuick
import QtQuick.Controls
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

// The open-source licences: a row per component the program is built on, with the version loaded at
// run time (where the library reports one), its licence and its source address, which opens in the
// system browser.
Rectangle {
    id: root
    property bool darkMode: mLicenseView.isDarkModeEnabled()
    // [{name, version, licence, source}], set by the controller.
    property var components: []
    property int sfontsize: 12
    property int bfontsize: 15

    width: 270
    height: 480
    color: darkMode ? "#283046" : "#fbfbfb"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    Rectangle {
        id: titleBar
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
            text: "オープンソースライセンス"
        }
    }

    Text {
        id: intro
        objectName: "intro"
        textFormat: Text.PlainText
        anchors.top: titleBar.bottom
        anchors.topMargin: 10
        x: 15
        width: root.width - 30
        wrapMode: Text.Wrap
        font.family: pal.fontFamily
        font.pixelSize: root.sfontsize
        color: pal.secondaryText
        text: "本アプリは次のオープンソースソフトウェアを使用しています。"
    }

    ListView {
        id: list
        objectName: "componentList"
        anchors.top: intro.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: root.components
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "component_" + index
            width: list.width
            height: details.implicitHeight + 16
            Column {
                id: details
                x: 15
                y: 8
                width: row.width - 30
                spacing: 2
                Text {
                    objectName: "name"
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.family: pal.fontFamily
                    font.pixelSize: root.sfontsize + 1
                    font.bold: true
                    color: pal.mainText
                    text: row.modelData.name
                }
                Text {
                    objectName: "version"
                    textFormat: Text.PlainText
                    visible: row.modelData.version !== ""
                    width: parent.width
                    font.family: pal.fontFamily
                    font.pixelSize: root.sfontsize
                    color: pal.secondaryText
                    text: "バージョン " + row.modelData.version
                }
                Text {
                    objectName: "licence"
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.family: pal.fontFamily
                    font.pixelSize: root.sfontsize
                    color: pal.mainText
                    text: "ライセンス: " + row.modelData.licence
                }
                Text {
                    id: sourceLink
                    objectName: "source"
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.WrapAnywhere
                    font.family: pal.fontFamily
                    font.pixelSize: root.sfontsize
                    font.underline: true
                    color: pal.accentText
                    text: row.modelData.source
                    PressArea {
                        anchors.fill: parent
                        target: sourceLink
                        onClicked: mLicenseView.openSource(row.index)
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                x: 15
                width: parent.width - 15
                height: 1
                color: pal.separator
            }
        }
    }
}

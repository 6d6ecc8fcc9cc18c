import QtQuick

// A page whose screen is not built yet: its title centred on the list background.
Rectangle {
    id: root
    property bool darkMode: false
    property string title: ""

    width: 270
    height: 480
    color: pal.listBackground

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        font.family: pal.fontFamily
        font.pixelSize: 15
        color: pal.secondaryText
        text: root.title
    }
}

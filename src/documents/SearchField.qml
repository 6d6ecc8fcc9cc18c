import QtQuick

// The round search field of the directory lists (address book, transfer picker): magnifier, text
// input and the placeholder "検索" (hidden while there is text or input-method pre-edit text). Every
// change of the text emits edited(text); `input` is the text input itself.
Rectangle {
    id: field
    property AppPalette pal
    property alias input: searchText
    signal edited(string text)

    height: 30
    radius: 15
    color: pal.inputField
    border.color: pal.separator

    Image {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        source: field.pal.dark ? "qrc:/images/address_dark/search_dark.png"
                               : "qrc:/images/address_light/search_light.png"
    }
    TextInput {
        id: searchText
        objectName: "searchText"
        x: 32
        width: parent.width - 44
        height: parent.height
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        font.family: field.pal.fontFamily
        font.pixelSize: 14
        color: field.pal.mainText
        selectByMouse: true
        onTextChanged: field.edited(text)
    }
    Text {
        textFormat: Text.PlainText
        objectName: "searchPlaceholder"
        x: searchText.x
        anchors.verticalCenter: parent.verticalCenter
        visible: searchText.text === "" && searchText.preeditText === ""
        font.family: field.pal.fontFamily
        font.pixelSize: 14
        color: field.pal.secondaryText
        text: "検索"
    }
}

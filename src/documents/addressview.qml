import QtQuick
import QtQuick.Controls
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

// The address book list: search field and department box on top, the contacts grouped by kana row
// below, the error area in place of the list, and a floating button that opens an add and a reload
// button. The controller (mAddressView) fills myContacts and myDeparts and sets the properties below.
Rectangle {
    id: root
    property bool darkMode: mAddressView.isDarkModeEnabled()
    property bool showprogressBar: false
    property int item_height: 54
    property int comboBoxIdx: -1
    property string err_title: ""
    property string err_string: ""
    property string search_text: ""
    property int curID: -1
    // The floating button's two further buttons are shown.
    property bool menuOpen: false

    width: 270
    height: 481
    color: pal.listBackground

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(name) {
        return root.darkMode ? "qrc:/images/address_dark/" + name + "_dark.png"
                             : "qrc:/images/address_light/" + name + ".png"
    }

    // The controller sets the text; the field's own edits report through onTextChanged.
    onSearch_textChanged: {
        if (searchField.input.text !== search_text)
            searchField.input.text = search_text
    }

    ListView {
        id: listView
        objectName: "listView"
        y: 90
        width: root.width
        height: root.height - 90
        visible: root.err_string === ""
        clip: true
        model: myContacts
        flickDeceleration: 1500
        maximumFlickVelocity: 1500
        boundsBehavior: Flickable.StopAtBounds
        onMovingChanged: if (moving) root.menuOpen = false

        function scrollToIndex(idx) {
            listView.positionViewAtIndex(idx, ListView.SnapPosition)
        }

        section.property: "sec"
        section.criteria: ViewSection.FullString
        section.delegate: Rectangle {
            width: listView.width
            height: 36
            color: pal.listBackground
            Text {
                textFormat: Text.PlainText
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                font.family: pal.fontFamily
                font.pixelSize: 14
                color: pal.secondaryText
                text: section
            }
        }

        delegate: Rectangle {
            id: contactRow
            objectName: "contactRow" + index
            width: listView.width
            height: root.item_height
            color: Id === root.curID ? pal.selectedRow : pal.panelBackground
            Text {
                objectName: "rowName"
                x: 15
                y: 9
                width: parent.width - 30
                // A fixed line: names in Latin letters only would otherwise sit higher than the rest.
                height: 18
                verticalAlignment: Text.AlignVCenter
                font.family: pal.fontFamily
                font.pixelSize: 15
                textFormat: Text.StyledText
                elide: Text.ElideRight
                color: pal.mainText
                text: name
            }
            Text {
                textFormat: Text.PlainText
                x: 15
                y: 28
                width: parent.width - 30
                font.family: pal.fontFamily
                font.pixelSize: 15
                elide: Text.ElideRight
                color: pal.secondaryText
                text: depart
            }
            Rectangle {
                anchors.bottom: parent.bottom
                x: 15
                width: parent.width - 15
                height: 1
                color: pal.separator
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.menuOpen = false
                    root.curID = Id
                    mAddressView.slot_didselect_row_at(Id, name, isStaff)
                }
            }
        }
    }

    ErrorArea {
        objectName: "errorArea"
        x: 20
        y: 90
        width: root.width - 40
        height: root.height - 90
        pal: pal
        errTitle: root.err_title
        errString: root.err_string
        onRetry: mAddressView.slot_reload_click()
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        running: root.showprogressBar
        visible: root.showprogressBar
        palette.text: pal.busyIndicator
    }

    // Search area, drawn above the list.
    Rectangle {
        width: root.width
        height: 90
        color: pal.panelBackground

        SearchField {
            id: searchField
            x: 8
            y: 10
            width: parent.width - 16
            pal: pal
            border.width: 0
            onEdited: (text) => mAddressView.slot_update_searchtext(text)
            input.onActiveFocusChanged: if (input.activeFocus) root.menuOpen = false
        }

        DepartmentBox {
            id: departBox
            x: 8
            y: 50
            width: parent.width - 16
            height: 30
            pal: pal
            selectedIndex: root.comboBoxIdx
            arrowSource: root.themed("address_icon12_arrow_down_default")
            onChosen: (index) => {
                root.comboBoxIdx = index
                mAddressView.slot_combox_changedValue(index)
            }
            onPressedChanged: if (pressed) root.menuOpen = false
        }
    }

    // The floating button and the two buttons it opens.
    Image {
        id: floatButton
        objectName: "floatButton"
        x: root.width - 20 - width
        y: root.height - 50 - height
        width: 60
        height: 60
        visible: listView.visible && !listView.moving
        source: root.themed(root.menuOpen ? "address_icon60_more_open" : "address_icon60_more_default")
        PressArea {
            anchors.fill: parent
            onClicked: root.menuOpen = !root.menuOpen
        }
    }
    Image {
        objectName: "addButton"
        x: floatButton.x
        y: floatButton.y - 70
        width: 60
        height: 60
        visible: floatButton.visible && root.menuOpen
        source: root.themed("address_icon60_add_default")
        PressArea {
            anchors.fill: parent
            onClicked: {
                root.menuOpen = false
                root.curID = 0
                mAddressView.slot_didselect_row_at(0, "", false)
            }
        }
    }
    Image {
        objectName: "reloadButton"
        x: floatButton.x - 70
        y: floatButton.y
        width: 60
        height: 60
        visible: floatButton.visible && root.menuOpen
        source: root.themed("address_icon60_reload_default")
        PressArea {
            anchors.fill: parent
            onClicked: {
                root.menuOpen = false
                mAddressView.slot_reload_click()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
// The shared components (AppPalette, PressArea, ErrorArea, SearchField, DepartmentBox) at the root.
import "qrc:/"

// The transfer target picker: back arrow, search field (with the dial icon for a typed number) and the
// department box on top, the directory grouped by kana row below, the error area in place of the list,
// and at the bottom the phone-number chooser or the confirmation panel with the two kinds of transfer.
// The controller (mTransferAddressView) fills myContacts and myDeparts and sets the properties below.
Rectangle {
    id: root
    property bool darkMode: mTransferAddressView.isDarkModeEnabled()
    property bool showprogressBar: false
    property int item_height: 54
    property int comboBoxIdx: -1
    property string err_string: ""
    property string search_text: ""
    property int curID: -1
    property bool enableDialButton: false
    property bool bShowPhonePicker: false
    property var arrPhoneNumbers: []
    property bool bSelected: false
    property string curName: ""
    property string curPhoneNumber: ""
    property string curOrganization: ""
    property int minFontSize: 4
    property int maxFontSize: 15

    width: 270
    height: 481
    color: pal.listBackground

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(name) {
        return root.darkMode ? "qrc:/images/transfer_dark/" + name + "_dark.png"
                             : "qrc:/images/transfer_light/" + name + ".png"
    }

    function clearChoice() {
        root.curID = -1
        root.curName = ""
        root.bShowPhonePicker = false
        root.bSelected = false
    }

    // The controller sets the text; the field's own edits report through edited().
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
            objectName: "contactRow" + index
            property string rowName: plainName
            width: listView.width
            height: root.item_height
            color: Id === root.curID ? pal.selectedRow : pal.panelBackground
            Text {
                x: 15
                y: 9
                width: parent.width - 30 - statusText.implicitWidth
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
            Text {
                textFormat: Text.PlainText
                id: statusText
                anchors.right: parent.right
                anchors.rightMargin: 15
                y: 9
                height: 18
                verticalAlignment: Text.AlignVCenter
                font.family: pal.fontFamily
                font.pixelSize: 13
                color: root.darkMode ? "#EA5455" : "#e6675a"
                text: status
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
                    root.curID = Id
                    root.curName = plainName
                    root.curPhoneNumber = phonenumber.length > 0 ? phonenumber[0] : ""
                    root.curOrganization = depart
                    mTransferAddressView.slot_didselect_row_at(Id, plainName)
                    if (phonenumber.length > 1) {
                        root.arrPhoneNumbers = phonenumber
                        root.bShowPhonePicker = true
                    } else {
                        root.bSelected = true
                    }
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
        errString: root.err_string
        onRetry: mTransferAddressView.slot_reload_click()
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        running: root.showprogressBar
        visible: root.showprogressBar
        palette.text: pal.busyIndicator
    }

    // Back, search and department, drawn above the list.
    Rectangle {
        width: root.width
        height: 90
        color: pal.panelBackground

        Image {
            objectName: "backButton"
            x: 8
            y: 13
            width: 24
            height: 24
            source: root.themed("transfer_icon24_back_default")
            PressArea {
                anchors.fill: parent
                anchors.margins: -4
                target: parent
                onClicked: mTransferAddressView.slot_return_click()
            }
        }
        SearchField {
            id: searchField
            x: 40
            y: 10
            width: parent.width - x - (dialButton.visible ? 40 : 8)
            pal: pal
            onEdited: (text) => mTransferAddressView.slot_update_searchtext(text)
        }
        Image {
            id: dialButton
            objectName: "dialButton"
            x: parent.width - 32
            y: 13
            width: 24
            height: 24
            visible: searchField.input.text !== ""
            source: root.themed(root.enableDialButton ? "transfer_icon24_dial_default" : "transfer_icon24_dial_disabled")
            PressArea {
                anchors.fill: parent
                anchors.margins: -4
                target: parent
                enabled: root.enableDialButton
                onClicked: {
                    root.curID = -1
                    root.curName = searchField.input.text
                    root.curPhoneNumber = searchField.input.text
                    root.curOrganization = ""
                    root.bSelected = true
                }
            }
        }
        DepartmentBox {
            x: 8
            y: 50
            width: parent.width - 16
            height: 30
            pal: pal
            selectedIndex: root.comboBoxIdx
            arrowSource: root.themed("transfer_icon12_arrow_down_default")
            onChosen: (index) => {
                root.comboBoxIdx = index
                mTransferAddressView.slot_combox_changedValue(index)
            }
        }
    }

    // While the chooser or the panel is open the page is dimmed and swallows clicks outside them.
    Rectangle {
        objectName: "dimmer"
        anchors.fill: parent
        color: "black"
        opacity: 0.4
        visible: root.bShowPhonePicker || root.bSelected
        MouseArea {
            anchors.fill: parent
            onClicked: {}
            onWheel: {}
        }
    }

    // The bottom sheet's title row: close icon at the left, the fitted title, an optional tick.
    component SheetTitle: Item {
        property string title: ""
        property bool withTick: false
        signal closed()
        signal ticked()
        width: parent.width
        height: 44
        Image {
            objectName: "closeButton"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: root.themed("transfer_icon24_close_default")
            PressArea {
                anchors.fill: parent
                anchors.margins: -4
                target: parent
                onClicked: closed()
            }
        }
        // Clear of the icons on both sides; the font shrinks from maxFontSize one pixel at a time down
        // to minFontSize until the title fits.
        Text {
            textFormat: Text.PlainText
            id: sheetTitle
            objectName: "sheetTitle"
            x: 40
            width: parent.width - 80
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            font.family: pal.fontFamily
            font.bold: true
            font.pixelSize: fittedSize
            color: pal.mainText
            text: title
        }
        property int fittedSize: root.maxFontSize
        TextMetrics {
            id: metrics
            font.family: pal.fontFamily
            font.bold: true
        }
        function fit() {
            metrics.text = title
            var size = root.maxFontSize
            for (; size > root.minFontSize; --size) {
                metrics.font.pixelSize = size
                if (metrics.advanceWidth <= sheetTitle.width)
                    break
            }
            fittedSize = size
        }
        onTitleChanged: fit()
        onWidthChanged: fit()
        Component.onCompleted: fit()
        Image {
            objectName: "tickButton"
            visible: withTick
            x: parent.width - 34
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: root.themed("transfer_icon24_check_default")
            PressArea {
                anchors.fill: parent
                anchors.margins: -4
                target: parent
                onClicked: ticked()
            }
        }
    }

    // Phone-number chooser.
    Rectangle {
        objectName: "phonePicker"
        y: root.height - height
        width: root.width
        height: 180
        color: pal.panelBackground
        visible: root.bShowPhonePicker

        SheetTitle {
            title: root.curName
            withTick: true
            onClosed: root.clearChoice()
            onTicked: {
                root.curPhoneNumber = root.arrPhoneNumbers[phoneTumbler.currentIndex]
                root.bShowPhonePicker = false
                root.bSelected = true
            }
        }
        Tumbler {
            id: phoneTumbler
            objectName: "phoneTumbler"
            y: 44
            width: parent.width
            height: parent.height - 54
            model: root.arrPhoneNumbers
            visibleItemCount: 3
            wrap: false
            delegate: Text {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: pal.fontFamily
                font.pixelSize: 16
                color: Tumbler.tumbler.currentIndex === index ? pal.accentText : pal.secondaryText
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (phoneTumbler.visibleItemCount / 2)
                text: modelData
            }
        }
    }

    // Confirmation panel.
    Rectangle {
        objectName: "confirmPanel"
        y: root.height - height
        width: root.width
        height: 180
        color: pal.panelBackground
        visible: root.bSelected

        SheetTitle {
            title: root.curName + "へ転送"
            onClosed: root.clearChoice()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "panelNumber"
            y: 48
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            font.family: pal.fontFamily
            font.pixelSize: 14
            color: pal.secondaryText
            text: root.curPhoneNumber
        }
        Row {
            x: 15
            y: 90
            spacing: 10
            Repeater {
                model: [
                    { label: "話してから転送", name: "attendButton", filled: false },
                    { label: "すぐに転送", name: "blindButton", filled: true }
                ]
                delegate: Rectangle {
                    objectName: modelData.name
                    // A target without a number cannot be called: the buttons say so instead of
                    // doing nothing.
                    enabled: root.curPhoneNumber !== ""
                    opacity: enabled ? 1 : 0.4
                    width: (root.width - 40) / 2
                    height: 44
                    radius: 22
                    color: modelData.filled ? pal.filledButton : "transparent"
                    border.color: pal.filledButton
                    border.width: modelData.filled ? 0 : 1
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        font.family: pal.fontFamily
                        font.pixelSize: 14
                        color: modelData.filled ? "#FFFFFF" : pal.accentText
                        text: modelData.label
                    }
                    PressArea {
                        anchors.fill: parent
                        onClicked: {
                            if (modelData.filled)
                                mTransferAddressView.slot_transfer(root.curID, root.curName, root.curPhoneNumber,
                                                                   root.curOrganization)
                            else
                                mTransferAddressView.slot_attend_transfer_invite(root.curID, root.curName,
                                                                                 root.curPhoneNumber,
                                                                                 root.curOrganization)
                        }
                    }
                }
            }
        }
    }
}

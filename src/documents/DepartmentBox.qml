import QtQuick
import QtQuick.Controls

// The department selector of the directory lists (address book, transfer picker) over myDeparts:
// usable when selectedIndex is not -1, showing the row's name; its pop-up lists rows 28 pixels high (at
// most 240 pixels of list, scrolling beyond) with the selected row in the accent colour. Choosing a row
// emits chosen(index); the owner's selectedIndex decides what is shown.
ComboBox {
    id: box
    property AppPalette pal
    property int selectedIndex: -1
    property url arrowSource
    signal chosen(int index)

    objectName: "departBox"
    model: myDeparts
    textRole: "name"
    enabled: selectedIndex !== -1
    currentIndex: selectedIndex
    font.family: pal.fontFamily
    font.pixelSize: 14
    onActivated: (index) => {
        box.chosen(index)
        // The bound property decides; restore the binding the activation broke.
        box.currentIndex = Qt.binding(function() { return box.selectedIndex })
        box.popup.close()
    }
    // The owner refills myDeparts when a directory arrives (the call popup's picker loads one for the
    // whole program): the box drops its current row when the rows go, while selectedIndex stays the
    // same, so its binding would not run again and the box would show nothing. Bind afresh as the rows
    // come back.
    onCountChanged: box.currentIndex = Qt.binding(function() { return box.selectedIndex })
    background: Rectangle {
        radius: 4
        color: box.pal.inputField
        opacity: box.enabled ? 1 : 0.6
    }
    indicator: Image {
        x: box.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        source: box.arrowSource
    }
    contentItem: Text {
        leftPadding: 12
        rightPadding: 30
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font: box.font
        color: box.pal.mainText
        // count: the rows come one by one after a refill; the text follows them.
        text: box.currentIndex >= 0 && box.currentIndex < box.count ? myDeparts.get(box.currentIndex).name : ""
    }
    delegate: ItemDelegate {
        objectName: "departRow" + index
        width: box.width
        height: 28
        padding: 0
        leftPadding: 12
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.family: box.pal.fontFamily
            font.pixelSize: 14
            color: index === box.selectedIndex ? box.pal.accentText : box.pal.mainText
            text: name
        }
        background: Rectangle {
            color: highlighted ? box.pal.selectedRow : box.pal.panelBackground
        }
    }
    popup: Popup {
        objectName: "departPopup"
        y: box.height + 2
        width: box.width
        height: Math.min(departList.contentHeight, 240) + 2
        padding: 1
        contentItem: ListView {
            id: departList
            objectName: "departList"
            clip: true
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }
        background: Rectangle {
            color: box.pal.panelBackground
            border.color: box.pal.separator
        }
    }
}

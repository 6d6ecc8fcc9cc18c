import QtQuick

// One line of the call header that scrolls when it is wider than its band: left-aligned at x = 10,
// wait 1 s, slide until its end is 10 px from the right edge over 2.5 s, wait 1 s, jump back, forever.
// A text that fits is centred and still. The check runs after each text or width change and once
// more 50 ms later (the text's width settles after layout).
Item {
    id: band
    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    readonly property bool scrolling: label.implicitWidth > band.width
    clip: true

    function recheck() {
        scroll.stop()
        if (band.scrolling) {
            label.x = 10
            scroll.start()
        } else {
            label.x = (band.width - label.implicitWidth) / 2
        }
    }

    Text {
        id: label
        objectName: band.objectName + "Text"
        // Names come from the far end: never read as markup.
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
    }

    SequentialAnimation {
        id: scroll
        loops: Animation.Infinite
        PauseAnimation { duration: 1000 }
        NumberAnimation {
            target: label
            property: "x"
            to: band.width - label.implicitWidth - 10
            duration: 2500
        }
        PauseAnimation { duration: 1000 }
        PropertyAction { target: label; property: "x"; value: 10 }
    }

    Timer {
        id: settle
        interval: 50
        onTriggered: band.recheck()
    }

    function changed() {
        recheck()
        settle.restart()
    }

    onWidthChanged: changed()
    Connections {
        target: label
        function onTextChanged() { band.changed() }
        function onImplicitWidthChanged() { band.changed() }
    }
    Component.onCompleted: changed()
}

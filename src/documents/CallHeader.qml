import QtQuick

// The accent band at the top of the in-call page and the in-call keypad: main text, sub text 1,
// a third line (sub text 2 or the keyed digits, supplied by the page), the status line and sub
// text 3. Positions in height units of the page (unit = page height / 24).
Rectangle {
    id: header
    property bool darkMode: false
    property real unit: 20
    property string mainLabel: ""
    property string sub1Label: ""
    property string sub3Label: ""
    property string callStatus: ""
    property int s1fontsize: 20
    property int s2fontsize: 14
    // The status line's opacity (it blinks while a call rings).
    property real statusOpacity: 1.0
    // The line at 3 units.
    default property alias thirdLine: thirdLineBox.data

    height: unit * 7
    color: darkMode ? "#7367f0" : "#655CD0"

    MarqueeText {
        objectName: "mainLabel"
        y: header.unit * 0.5
        width: header.width
        height: header.unit * 1.5
        font.family: "MS Gothic"
        font.pixelSize: header.s1fontsize
        color: "white"
        text: header.mainLabel
    }
    MarqueeText {
        objectName: "sub1Label"
        y: header.unit * 2
        width: header.width
        height: header.unit
        font.family: "MS Gothic"
        font.pixelSize: header.s2fontsize
        color: header.darkMode ? "#D0D2D6" : "#D3D3D2"
        text: header.sub1Label
    }
    Item {
        id: thirdLineBox
        clip: true
        y: header.unit * 3
        width: header.width
        height: header.unit
    }
    Text {
        textFormat: Text.PlainText
        objectName: "callStatus"
        y: header.unit * 5
        width: header.width
        height: header.unit
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: "Courier New"
        font.pixelSize: 16
        color: "white"
        opacity: header.statusOpacity
        text: header.callStatus
    }
    MarqueeText {
        objectName: "sub3Label"
        y: header.unit * 6
        width: header.width
        height: header.unit
        font.family: "MS Gothic"
        font.pixelSize: 10
        color: header.darkMode ? "#D0D2D6" : "#D3D3D2"
        text: header.sub3Label
    }
}

import QtQuick

// Press feedback of buttons and clickable rows: the target dims to 0.7 and shrinks to 0.9 while
// pressed, and returns to 1 on release, cancel or when the pointer moves.
MouseArea {
    id: area
    property Item target: parent

    function restore() {
        target.opacity = 1
        target.scale = 1
    }

    onPressed: {
        target.opacity = 0.7
        target.scale = 0.9
    }
    onReleased: restore()
    onCanceled: restore()
    onPositionChanged: restore()
}

import QtQuick

// The colour and text vocabulary shared by every document: one instance per document, bound to the
// document's darkMode.
QtObject {
    property bool dark: false

    readonly property string fontFamily: "MS Gothic"

    readonly property color listBackground: dark ? "#151D32" : "#fbfbfb"
    readonly property color panelBackground: dark ? "#283046" : "#FFFFFF"
    readonly property color selectedRow: dark ? "#343D55" : "#ebebeb"
    readonly property color separator: dark ? "#3B4253" : "#e1e1e1"
    readonly property color mainText: dark ? "#B4B7BD" : "#333333"
    readonly property color secondaryText: dark ? "#676D7D" : "#999999"
    readonly property color accentText: dark ? "#7367F0" : "#655CD0"
    readonly property color filledButton: dark ? "#7367F0" : "#7266da"
    readonly property color filledButtonPressed: dark ? "#7060F0" : "#6050c0"
    readonly property color titleBar: dark ? "#7367f0" : "#655CD0"
    readonly property color titleBarText: dark ? "#d0d2d6" : "#FFFFFF"
    readonly property color busyIndicator: dark ? "#B4B7BD" : "#909090"
    readonly property color inputField: dark ? "#3F4860" : "#ebebeb"

    // The failure text of every list and detail page.
    readonly property string loadFailureText: "一時的な読み込みエラーが発生しました。お手数ですが、時間をおいてからご確認いただくか、再試行してください。"
    readonly property string defaultErrorTitle: "情報の取得に失敗しました"
}

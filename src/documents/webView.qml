import QtQuick
import QtQuick.Controls
import QtWebEngine

// The sign-in web screen (Apple sign-in): a cancel bar over an embedded browser. The page that
// loads at exactly redirectURI (the account server's callback page) is read and handed to the
// controller (mWebView), then the empty page is shown.
Rectangle {
    id: root
    width: 270
    height: 480
    color: darkMode ? "#1D1D1D" : "#FFFFFF"

    property bool darkMode: mWebView.isDarkModeEnabled()
    property string redirectURI: ""
    readonly property string emptyPage: "data:text/html," + encodeURIComponent("<html><head></head><body><h1></h1></body></html>")

    Rectangle {
        id: topBar
        objectName: "topBar"
        width: parent.width
        height: 40
        color: root.color

        Image {
            id: cancelIcon
            objectName: "cancelButton"
            x: 4
            y: 4
            width: 40
            height: 24
            sourceSize.width: 24
            sourceSize.height: 24
            fillMode: Image.PreserveAspectFit
            source: root.darkMode ? "qrc:/images/login_dark/cancel_icon24_dark.png"
                                  : "qrc:/images/login_light/cancel_icon24_light.png"
            MouseArea {
                anchors.fill: parent
                onClicked: mWebView.slot_cancel_click()
            }
        }
    }

    WebEngineView {
        id: webView
        objectName: "webView"
        y: 40
        width: parent.width
        height: parent.height - 40
        url: ""

        onCertificateError: function(error) {
            // Accepted only when the chain verifies against the program's own roots.
            mWebView.decideCertificate(error)
        }

        onLoadingChanged: function(loadRequest) {
            if (loadRequest.status !== WebEngineView.LoadSucceededStatus)
                return
            mWebView.slot_log_from_qml("LoadSucceededStatus")
            mWebView.slot_log_from_qml("URL changed to:" + loadRequest.url)
            mWebView.slot_log_from_qml("redirectURI:" + root.redirectURI)
            if (String(loadRequest.url) === root.redirectURI) {
                const pageUrl = String(loadRequest.url)
                webView.runJavaScript("document.documentElement.outerHTML;", function(result) {
                    mWebView.slot_handle_redirecturl(pageUrl, String(result))
                    webView.url = root.emptyPage
                })
            }
        }
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -20
        running: webView.loading
        visible: webView.loading
        palette.dark: root.darkMode ? "#B4B7BD" : "#909090"
    }

    // Right mouse button presses anywhere on the screen are swallowed.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: function(mouse) { mouse.accepted = true }
    }

    Connections {
        target: mWebView
        function onSignal_update_weburl(newUrl) {
            webView.url = newUrl === "" ? root.emptyPage : newUrl
        }
    }
}

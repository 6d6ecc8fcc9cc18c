import QtQuick
import QtQuick.Controls
// The shared components (AppPalette, PressArea, ErrorArea, ...) at the resource root.
import "qrc:/"

// The media settings: speaker, ring-tone and microphone devices and the microphone gain.
Rectangle {
    id: root
    property bool darkMode: mAudioSettingView.isDarkModeEnabled()
    property bool isMacOS: mAudioSettingView.isMacOS()
    property int curPlaybackIdx: -1
    property int curRingbackIdx: -1
    property int curCaptureIdx: -1
    property int micGain: 5
    property int bfontsize: 15
    property int heightunit: 24

    width: 270
    height: 481
    color: darkMode ? "#283046" : "#fbfbfb"

    AppPalette {
        id: pal
        dark: root.darkMode
    }

    function themed(name) {
        return root.darkMode ? "qrc:/images/audio_dark/" + name + "_dark.png"
                             : "qrc:/images/audio_light/" + name + ".png"
    }

    Rectangle {
        objectName: "titleBar"
        width: root.width
        height: 33
        color: pal.titleBar
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            font.family: pal.fontFamily
            font.pixelSize: root.bfontsize
            color: pal.titleBarText
            text: "メディア設定"
        }
    }

    component SectionHeader: Row {
        property string icon: ""
        property string label: ""
        x: 15
        height: root.heightunit
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: root.themed(parent.icon)
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            font.family: pal.fontFamily
            font.pixelSize: root.bfontsize
            color: pal.mainText
            text: parent.label
        }
    }

    // A device box over one of the models; the closed box shows the current row's name (nothing for
    // -1), the pop-up lists every row, the current one in the accent colour.
    component DeviceBox: ComboBox {
        id: box
        property int boundIndex: -1
        signal chosen(int index)
        x: 15
        width: root.width - 30
        height: root.heightunit + 6
        textRole: "name"
        currentIndex: boundIndex
        font.family: pal.fontFamily
        font.pixelSize: 13
        onActivated: (index) => {
            box.chosen(index)
            // The bound property decides; restore the binding the activation broke.
            box.currentIndex = Qt.binding(function() { return box.boundIndex })
        }
        background: Rectangle {
            radius: 4
            color: pal.inputField
        }
        contentItem: Text {
            leftPadding: 10
            rightPadding: box.indicator.width + 6
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font: box.font
            color: pal.mainText
            text: box.displayText
        }
        delegate: ItemDelegate {
            width: box.width
            height: 15 + 6
            padding: 0
            leftPadding: 10
            highlighted: box.highlightedIndex === index
            contentItem: Text {
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.family: pal.fontFamily
                font.pixelSize: 12
                color: index === box.currentIndex ? pal.accentText : pal.mainText
                text: name
            }
            background: Rectangle {
                color: highlighted ? pal.selectedRow : pal.panelBackground
            }
        }
        popup.background: Rectangle {
            color: pal.panelBackground
            border.color: pal.separator
        }
    }

    SectionHeader {
        y: 48
        icon: "audio_icon16_speaker_default"
        label: "スピーカー"
    }
    DeviceBox {
        objectName: "playbackBox"
        y: 48 + root.heightunit + 6
        model: myPlayback
        boundIndex: root.curPlaybackIdx
        onChosen: (index) => {
            root.curPlaybackIdx = index
            mAudioSettingView.slot_playback_combox_changedValue(index)
        }
    }

    SectionHeader {
        y: 144
        icon: "audio_icon16_ringtone_default"
        label: "着信音"
    }
    DeviceBox {
        objectName: "ringbackBox"
        y: 144 + root.heightunit + 6
        model: myRingback
        boundIndex: root.curRingbackIdx
        onChosen: (index) => {
            root.curRingbackIdx = index
            mAudioSettingView.slot_ring_combox_changedValue(index)
        }
    }

    SectionHeader {
        y: 240
        icon: "audio_icon16_mic_default"
        label: "マイク"
    }
    DeviceBox {
        objectName: "captureBox"
        y: 240 + root.heightunit + 6
        model: myCapture
        boundIndex: root.curCaptureIdx
        onChosen: (index) => {
            root.curCaptureIdx = index
            mAudioSettingView.slot_capture_combox_changedValue(index)
        }
    }

    SectionHeader {
        y: 336
        icon: "audio_icon16_gain_default"
        label: "マイク感度"
    }
    Slider {
        id: gainSlider
        objectName: "gainSlider"
        x: 15
        y: 336 + root.heightunit + 6
        width: root.width - 30 - 30
        height: root.heightunit + 6
        from: 1
        to: 10
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: root.micGain
        onMoved: {
            root.micGain = value
            value = Qt.binding(function() { return root.micGain })
            mAudioSettingView.slot_micgain_changedValue(root.micGain)
        }
        background: Rectangle {
            x: gainSlider.leftPadding
            y: gainSlider.topPadding + gainSlider.availableHeight / 2 - height / 2
            width: gainSlider.availableWidth
            height: 4
            radius: 2
            color: pal.separator
            Rectangle {
                width: gainSlider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: pal.accentText
            }
        }
        handle: Rectangle {
            x: gainSlider.leftPadding + gainSlider.visualPosition * (gainSlider.availableWidth - width)
            y: gainSlider.topPadding + gainSlider.availableHeight / 2 - height / 2
            width: 16
            height: 16
            radius: 8
            color: pal.filledButton
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "gainValue"
        anchors.left: gainSlider.right
        anchors.leftMargin: 6
        anchors.verticalCenter: gainSlider.verticalCenter
        font.family: pal.fontFamily
        font.pixelSize: root.bfontsize
        color: pal.mainText
        text: root.micGain >= 1 ? root.micGain : ""
    }

    // Below the gain section; on the 481-pixel page the note ends at the bottom margin.
    Text {
        textFormat: Text.PlainText
        objectName: "recommendNote"
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: Math.min(480, root.height) - height - 12
        horizontalAlignment: Text.AlignRight
        font.family: pal.fontFamily
        font.pixelSize: 12
        color: pal.secondaryText
        text: "システム設定を推奨しております"
    }
}

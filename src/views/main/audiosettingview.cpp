#include "views/main/audiosettingview.h"

AudioSettingView::AudioSettingView(QWidget *parent) : QuickView(parent)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mAudioSettingView"), QStringLiteral("audiosettingView.qml"));
}

void AudioSettingView::viewWillAppear() {}

#include "views/main/settingview.h"

SettingView::SettingView(QWidget *parent) : QuickView(parent)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mSettingView"), QStringLiteral("settingView.qml"));
}

void SettingView::viewWillAppear() {}

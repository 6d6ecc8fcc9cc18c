#pragma once

#include "views/common/quickview.h"

// The settings menu of the main screen's left pane. GUI thread.
class SettingView : public QuickView {
    Q_OBJECT
public:
    explicit SettingView(QWidget *parent = nullptr);

    // Shows the signed-in account and the debug switch.
    void viewWillAppear();
};

#pragma once

#include "views/common/quickview.h"

// The audio device page of the settings' right pane. GUI thread.
class AudioSettingView : public QuickView {
    Q_OBJECT
public:
    explicit AudioSettingView(QWidget *parent = nullptr);

    // Lists the devices and marks the chosen ones.
    void viewWillAppear();
};

#pragma once

#include "views/common/quickview.h"

// The about page (program and SIP library versions, server) of the settings' right pane. GUI thread.
class AboutView : public QuickView {
    Q_OBJECT
public:
    explicit AboutView(QWidget *parent = nullptr);

    // Shows the versions and the account server.
    void viewWillAppear();
};

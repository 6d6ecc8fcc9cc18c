#pragma once

#include "views/common/quickview.h"

// The 40-pixel strip at the top of the main screen's right column (registration state and online
// status). Created once by MainFrame. GUI thread.
class StatusBar : public QuickView {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit StatusBar(QWidget *parent = nullptr);

    // Hides the online status picker when it is open (at sign-out).
    void hideOnlineStatusView();
};

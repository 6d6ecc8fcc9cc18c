#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"

class SettingData;

// The about page of the settings' right pane (document aboutView.qml): the program's version, the
// SIP library's version and, when it is not the default one, the account server. GUI thread.
class AboutView : public QuickView {
    Q_OBJECT
public:
    explicit AboutView(const MainScreenContext &context, QWidget *parent = nullptr);

    // Called at construction and by MainFrame each time the page is shown.
    void viewWillAppear();

public Q_SLOTS:
    void slot_update_ui_appearance(bool bDark) override;

private:
    MainScreenContext m_context;
};

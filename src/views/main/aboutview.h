#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"

class MainFrame;
class SettingData;

// The about page of the settings' right pane (document aboutView.qml): the program's version, the
// SIP library's version and, when it is not the default one, the account server; links to the
// provider's site and contact page (opened in the system browser) and to the open-source licence page
// (in the right pane, through the main frame). GUI thread.
class AboutView : public QuickView {
    Q_OBJECT
public:
    AboutView(const MainScreenContext &context, MainFrame *frame, QWidget *parent = nullptr);

    // Called at construction and by MainFrame each time the page is shown.
    void viewWillAppear();

    // The document's links.
    Q_INVOKABLE void openProviderSite();
    Q_INVOKABLE void openProviderContact();
    Q_INVOKABLE void showLicenses();

public Q_SLOTS:
    void slot_update_ui_appearance(bool bDark) override;

private:
    MainScreenContext m_context;
    MainFrame *m_frame; // owns this page
};

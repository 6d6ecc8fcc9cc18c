#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"

// The terms of use: at first run with the two agreement buttons (the main window's screen), later
// without buttons as a page of the settings. GUI thread.
class TermsView : public QuickView {
    Q_OBJECT
public:
    explicit TermsView(const MainScreenContext &context, QWidget *parent = nullptr);

    void viewWillAppear(bool hasButtons);

    // The full terms on the provider's site, opened in the system browser from the document's link.
    Q_INVOKABLE void openTermsLink();

public Q_SLOTS:
    void slot_agressbutton_click();
    void slot_disagressbutton_click();

private:
    MainScreenContext m_context;
};

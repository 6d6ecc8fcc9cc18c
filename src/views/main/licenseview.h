#pragma once

#include "views/common/quickview.h"
#include "views/main/mainscreencontext.h"

// The open-source licence page of the settings' right pane (document licenseView.qml, reached from
// the about page): every component the program is built on (OpenSourceList) with the version loaded
// at run time, its licence and where its source is found; a component's source address opens in the
// system browser. GUI thread.
class LicenseView : public QuickView {
    Q_OBJECT
public:
    explicit LicenseView(const MainScreenContext &context, QWidget *parent = nullptr);

    // Called at construction and by MainFrame each time the page is shown: fills the list.
    void viewWillAppear();

    // The source address of the component in row `row` of the list.
    Q_INVOKABLE void openSource(int row);

private:
    void showComponents(const QString &sipLibraryVersion);

    MainScreenContext m_context;
};

#pragma once

#include "webpages/detailview.h"

// The right pane of the call history: the details of one call. The history list calls showItem() through
// MainFrame::showHistoryDetail when a call is selected or selected again after a reload. GUI thread.
class HistoryDetailView : public DetailView {
    Q_OBJECT
public:
    HistoryDetailView(SettingData *settings, PageLinkTarget *linkTarget, QWidget *parent = nullptr);

    // isStaff does not matter to a call.
    void showItem(int id, bool isStaff) override;

protected:
    QUrl pageUrl(const QString &server) const override;
};

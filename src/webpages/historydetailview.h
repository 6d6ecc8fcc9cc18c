#pragma once

#include "webpages/detailview.h"

// The right pane of the call history: the details of one call. The history list calls load() through
// MainFrame::showHistoryDetail when a call is selected or selected again after a reload. GUI thread.
class HistoryDetailView : public DetailView {
    Q_OBJECT
public:
    HistoryDetailView(SettingData *settings, PageLinkTarget *linkTarget, QWidget *parent = nullptr);

    void load(int id);
    void showItem(int id, bool isStaff) override
    {
        Q_UNUSED(isStaff)
        load(id);
    }

protected:
    QUrl pageUrl(const QString &server) const override;
};

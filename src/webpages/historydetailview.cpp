#include "webpages/historydetailview.h"

HistoryDetailView::HistoryDetailView(SettingData *settings, PageLinkTarget *linkTarget, QWidget *parent)
    : DetailView(settings, linkTarget, QStringLiteral("[HistoryDetailView]"), parent)
{
}

void HistoryDetailView::showItem(int id, bool isStaff)
{
    Q_UNUSED(isStaff)
    loadItem(id);
}

QUrl HistoryDetailView::pageUrl(const QString &server) const
{
    return QUrl(QStringLiteral("https://%1/api/mobile/callHistory/%2").arg(server).arg(itemId()));
}

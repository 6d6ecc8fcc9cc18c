/*
 * Builds the address book's detail URL from the stored id and staff flag, and logs each URL before
 * it loads.
 */
#include "webpages/addressdetailview.h"

#include <QDebug>

AddressDetailView::AddressDetailView(SettingData *settings, PageLinkTarget *linkTarget, QWidget *parent)
    : DetailView(settings, linkTarget, QStringLiteral("[AddressDetailView]"), parent)
{
}

void AddressDetailView::showItem(int id, bool isStaff)
{
    // The flag must be stored before loadItem(), which calls pageUrl() and so reads it.
    m_isStaff = isStaff;
    loadItem(id);
}

QUrl AddressDetailView::pageUrl(const QString &server) const
{
    if (itemId() == 0)
        return QUrl(QStringLiteral("https://%1/desktop/contact/post").arg(server));
    const QString kind = m_isStaff ? QStringLiteral("staff") : QStringLiteral("contact");
    return QUrl(QStringLiteral("https://%1/api/mobile/%2/%3").arg(server, kind).arg(itemId()));
}

void AddressDetailView::aboutToLoad(const QUrl &url)
{
    qDebug().noquote() << "Load url: " + url.toString();
}

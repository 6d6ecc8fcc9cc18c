#include "app/placeholderpage.h"

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent) : QuickView(parent), m_title(title)
{
    loadDocument(QStringLiteral("mPlaceholderPage"), QStringLiteral("placeholderPage.qml"));
}

#include "views/main/addressview.h"

AddressView::AddressView(QWidget *parent) : QuickView(parent)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mAddressView"), QStringLiteral("addressview.qml"));
}

void AddressView::fetch(int id, bool isStaff)
{
    m_selectedId = id;
    m_selectedIsStaff = isStaff;
}

void AddressView::clearContacts()
{
    m_selectedId = -1;
    m_selectedIsStaff = true;
}

/*
 * The pane holds only the overlay, filling a margin-free grid cell. load records the requested
 * item and flag and fetches nothing.
 */
#include "views/main/addressdetailview.h"

#include "views/common/emptyerrorview.h"

#include <QGridLayout>

AddressDetailView::AddressDetailView(QWidget *parent) : QWidget(parent), m_overlay(new EmptyErrorView(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_overlay, 0, 0);
}

void AddressDetailView::load(int id, bool isStaff)
{
    m_itemId = id;
    m_isStaff = isStaff;
}

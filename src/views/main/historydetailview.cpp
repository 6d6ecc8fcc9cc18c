/*
 * Built like the contact pane: the overlay alone in a zero-margin grid cell. load only stores the
 * call id.
 */
#include "views/main/historydetailview.h"

#include "views/common/emptyerrorview.h"

#include <QGridLayout>

HistoryDetailView::HistoryDetailView(QWidget *parent) : QWidget(parent), m_overlay(new EmptyErrorView(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_overlay, 0, 0);
}

void HistoryDetailView::load(int id)
{
    m_itemId = id;
}

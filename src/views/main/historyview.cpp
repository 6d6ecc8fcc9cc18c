#include "views/main/historyview.h"

HistoryView::HistoryView(QWidget *parent) : QuickView(parent)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mHistoryView"), QStringLiteral("historyView.qml"));
}

void HistoryView::viewWillAppear(int id)
{
    m_selectedId = id;
}

void HistoryView::clearHistory()
{
    m_selectedId = -1;
}

#include "views/common/emptyerrorview.h"

EmptyErrorView::EmptyErrorView(QWidget *parent) : QuickView(parent)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mEmptyErrorView"), QStringLiteral("emptyerrorView.qml"));
}

void EmptyErrorView::slot_reload_click()
{
    Q_EMIT signal_reload();
}

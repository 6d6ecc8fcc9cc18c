#include "views/calls/statusbar.h"

#include <QDebug>

StatusBar::StatusBar(QWidget *parent) : QuickView(parent)
{
    setFixedHeight(kHeight);
    loadDocument(QStringLiteral("mStatusBar"), QStringLiteral("statusbar.qml"));
}

void StatusBar::hideOnlineStatusView()
{
    qDebug() << "hideOnlineStatusView";
}

/*
 * Sizes the overlay screen, publishes it as "mEmptyErrorView" to its document, and forwards the
 * document's retry click as signal_reload.
 */
#include "views/common/emptyerrorview.h"

const QString EmptyErrorView::kFailureText =
    QStringLiteral("一時的な読み込みエラーが発生しました。お手数ですが、時間をおいてからご確認いただくか、再試行してください。");

EmptyErrorView::EmptyErrorView(QWidget *parent) : QuickView(parent)
{
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mEmptyErrorView"), QStringLiteral("emptyerrorView.qml"));
}

void EmptyErrorView::slot_reload_click()
{
    Q_EMIT signal_reload();
}

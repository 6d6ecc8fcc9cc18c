#include "views/calls/callwarning.h"

#include <QIcon>
#include <QMessageBox>

void showCallWarning(const QString &text, const QString &objectName)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("エラー"), text, QMessageBox::Yes);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlags(Qt::WindowStaysOnTopHint);
    box->setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    // Texts of our own, never markup.
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(objectName);
    box->show();
}

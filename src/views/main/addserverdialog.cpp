/*
 * Builds the server dialog's two fields and two buttons once in the constructor. Each button ends
 * the modal run, with accept or with reject. The getters read the fields' texts as typed,
 * untrimmed, and can be called after either outcome.
 */
#include "views/main/addserverdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddServerDialog::AddServerDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("サーバーの追加"));
    setModal(true);

    // The object names let other code find the fields with findChild.
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("serverName"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("serverAddress"));
    // Created without a parent; adding it to the vertical layout below puts its rows under the
    // dialog.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("サーバー名:"), m_name);
    form->addRow(QStringLiteral("サーバーアドレス:"), m_address);

    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto *add = new QPushButton(QStringLiteral("追加する"), this);
    // Return in a field must not pick a button by itself: only a click decides.
    cancel->setAutoDefault(false);
    add->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &AddServerDialog::onCancel);
    connect(add, &QPushButton::clicked, this, &AddServerDialog::onAccept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    // The stretch pushes the two buttons to opposite edges.
    buttons->addStretch();
    buttons->addWidget(add);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QString AddServerDialog::serverName() const
{
    // Empty when nothing was typed; nothing here checks the text.
    return m_name->text();
}

QString AddServerDialog::serverAddress() const
{
    return m_address->text();
}

void AddServerDialog::onAccept()
{
    accept();
}

void AddServerDialog::onCancel()
{
    reject();
}

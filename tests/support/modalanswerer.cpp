#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

ModalAnswerer::ModalAnswerer(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
}

void ModalAnswerer::answer(const QString &button, int count)
{
    m_button = button;
    m_pending = count;
    m_timer.start();
}

void ModalAnswerer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    Seen seen{box->windowTitle(), box->text(), {}};
    QAbstractButton *target = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        seen.buttons << button->text();
        if (button->text() == m_button)
            target = button;
    }
    m_seen << seen;
    if (target)
        target->click();
    else
        box->reject();
    if (--m_pending <= 0)
        m_timer.stop();
}

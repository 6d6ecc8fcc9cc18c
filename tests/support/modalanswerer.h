#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the next modal dialogs (message boxes) of a GUI test by clicking the button with the given
// text, and remembers what each box said. Runs on the test's GUI thread from a timer, so it works while
// the code under test sits in QMessageBox::exec().
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    explicit ModalAnswerer(QObject *parent = nullptr);

    // Clicks `button` on each of the next `count` modal boxes.
    void answer(const QString &button, int count = 1);
    int pending() const { return m_pending; }

    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
    };
    QList<Seen> seen() const { return m_seen; }

private:
    void poll();

    QTimer m_timer;
    QString m_button;
    int m_pending = 0;
    QList<Seen> m_seen;
};

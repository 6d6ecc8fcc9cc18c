#pragma once

#include <QDialog>

class QLineEdit;

// The modal dialog "サーバーの追加" of the login screen's server selector: a server name and a
// server address, "キャンセル" on the left and "追加する" on the right. Nothing is validated; the
// owner reads the two texts after an accepted run. GUI thread.
class AddServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddServerDialog(QWidget *parent = nullptr);

    QString serverName() const;
    QString serverAddress() const;

public Q_SLOTS:
    void onAccept();
    void onCancel();

private:
    QLineEdit *m_name;
    QLineEdit *m_address;
};

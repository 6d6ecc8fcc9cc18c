#pragma once

#include <QWidget>

class EmptyErrorView;

// The right pane showing a contact's card (id 0: the form for a new contact).
// The page itself comes from the account server; until it is shown here the pane holds the
// busy/error overlay on its own. GUI thread.
class AddressDetailView : public QWidget {
    Q_OBJECT
public:
    explicit AddressDetailView(QWidget *parent = nullptr);

    void load(int id, bool isStaff);

    int itemId() const { return m_itemId; }
    bool isStaff() const { return m_isStaff; }

private:
    EmptyErrorView *m_overlay;
    int m_itemId = -1;
    bool m_isStaff = true;
};

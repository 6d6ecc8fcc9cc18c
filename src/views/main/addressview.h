#pragma once

#include "views/common/quickview.h"

// The address book list of the main screen's left pane (colleagues and external contacts).
// GUI thread.
class AddressView : public QuickView {
    Q_OBJECT
public:
    explicit AddressView(QWidget *parent = nullptr);

    // Starts loading the directory; the contact (id, isStaff) is selected once it is there (-1: none).
    void fetch(int id, bool isStaff);
    // Empties the contact list (sign-out).
    void clearContacts();

    int selectedId() const { return m_selectedId; }
    bool selectedIsStaff() const { return m_selectedIsStaff; }

private:
    int m_selectedId = -1;
    bool m_selectedIsStaff = true;
};

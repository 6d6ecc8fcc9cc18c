#pragma once

#include "views/common/quickview.h"

class AddressListModel;
class Directory;
class MainFrame;
class StringListModel;

// The address book list of the main screen's left pane (document addressview.qml): the company
// directory (Directory, loaded from the account server), grouped by kana rows, narrowed by
// a category (all, outside contacts, staff, one department) and a search text typed in the field
// (names, readings also in hiragana, department), with the match in the name highlighted. Selecting a
// row shows its detail in the frame's right pane.
//
// The directory is prepared once per load (the Directory's AddressBook); each keystroke refills the
// list model from it in one reset. The selected contact survives a reload and is selected again when
// it is still there; the frame's right pane follows only while this list is the one shown. GUI
// thread; the directory and the frame are the main window's and outlive this view.
class AddressView : public QuickView {
    Q_OBJECT
public:
    // The texts the screen shows.
    static const QString kEmptyTitle; // "電話帳の登録がありません。"

    AddressView(Directory *directory, MainFrame *frame, QWidget *parent = nullptr);

    // Shows the held directory, or loads it when none is held; the contact (id, isStaff) is selected
    // once the directory is there (id -1: none).
    void fetch(int id, bool isStaff);
    // Empties the contact list (sign-out).
    void clearContacts();

    int selectedId() const { return m_selectedId; }
    bool selectedIsStaff() const { return m_selectedIsStaff; }
    QString searchText() const { return m_searchText; }
    QString categoryText() const { return m_categoryText; }
    AddressListModel *contacts() const { return m_contacts; }
    StringListModel *departments() const { return m_departs; }

public Q_SLOTS:
    void slot_get_address_result();
    void slot_update_searchtext(const QString &searchStr);
    void slot_didselect_row_at(int Index, const QString &name, bool isStaff);
    void slot_combox_changedValue(int Index);
    void slot_reload_click();
    void slot_reload_contacts(int id = -1, bool isStaff = true);

private:
    // Loads the directory afresh (the retry and reload buttons, the reload link).
    void reload(int id, bool isStaff);
    // The list emptied and the busy indicator shown for a load that selects (id, isStaff) at its end.
    void showLoading(int id, bool isStaff);
    void rebuildDepartments();
    void refill();
    void selectAfterRefill();

    Directory *m_directory;
    MainFrame *m_frame;
    AddressListModel *m_contacts;
    StringListModel *m_departs;
    QString m_searchText;
    QString m_categoryText;
    int m_categoryRow = -1;
    int m_selectedId = -1;
    bool m_selectedIsStaff = true;
};

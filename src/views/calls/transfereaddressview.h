#pragma once

#include "views/common/quickview.h"
#include "sip/destinationaddress.h"

#include <functional>

class AddressListModel;
class CallSession;
class CallWindow;
class Directory;
class StringListModel;

// The transfer target picker of the call popup window (document transferaddressview.qml): the company
// directory with the address book's rows (plus status and numbers), narrowed by a department and a
// search text, a typed number as target, a chooser for a contact's several numbers and the panel that
// offers "話してから転送" (consultation call first) and "すぐに転送" (blind transfer). Back returns to the
// in-call page and resumes the call when it was held for the transfer.
//
// The popup window makes a fresh picker for every opening; the directory is the main window's one
// (Directory), shown as held and loaded only when none is held yet (再試行 loads it afresh). The call
// work goes through the call session without waiting: the target's SIP address is built on the engine
// thread and comes back queued, then the consultation call or the blind transfer is asked for. GUI
// thread; the popup window, the directory and the session outlive the picker.
class TransfereAddressView : public QuickView {
    Q_OBJECT
public:
    // The texts of the picker.
    static const QString kAllDepartments; // "全部署"
    // Shown when a blind transfer could not be sent or the far end refused it; the call stays.
    static const QString kTransferFailed;

    TransfereAddressView(CallWindow *popup, Directory *directory, CallSession *session, QWidget *parent = nullptr);

    // Called by the popup window once after creating the picker: shows the held directory, or loads
    // it when none is held.
    void viewWillAppear();

    AddressListModel *contacts() const { return m_contacts; }
    StringListModel *departments() const { return m_departs; }

public Q_SLOTS:
    void slot_get_address_result();
    void slot_update_searchtext(const QString &searchStr);
    void slot_didselect_row_at(int Index, const QString &name);
    void slot_combox_changedValue(int Index);
    void slot_return_click();
    void slot_attend_transfer_invite(int curID, const QString &curName, const QString &curPhoneNumber,
                                     const QString &curOrganization);
    void slot_transfer(int curID, const QString &curName, const QString &curPhoneNumber,
                       const QString &curOrganization);
    void slot_reload_click();

private:
    // Empties the list and shows the busy indicator until the directory's load ends.
    void showLoading();
    void rebuildDepartments();
    void refill();
    // Builds the target's address on the engine and hands it, named and with the organisation, to
    // `act` on the GUI thread; a number that gives no address ends the action silently (the picker
    // stays).
    void withTarget(const QString &name, const QString &number, const QString &organization,
                    std::function<void(const DestinationAddress &)> act);
    void showTransferFailed();
    void logTarget(const QString &tag, int id, const QString &name, const QString &number,
                   const QString &organization) const;

    CallWindow *m_popup;
    Directory *m_directory;
    CallSession *m_session;
    AddressListModel *m_contacts;
    StringListModel *m_departs;
    QString m_searchText;
    QString m_selectedDepart;
    int m_selectedDepartIndex = -1;
    bool m_blindTransferPosted = false;
};

#include "views/calls/transfereaddressview.h"

#include "base/logger.h"
#include "session/callsession.h"
#include "session/directory.h"
#include "views/calls/callwindow.h"
#include "views/calls/callwarning.h"
#include "views/common/addresslistmodel.h"
#include "views/common/addressrules.h"
#include "views/common/departmentrows.h"
#include "views/common/emptyerrorview.h"
#include "views/common/stringlistmodel.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

const QString TransfereAddressView::kAllDepartments = QStringLiteral("全部署");
const QString TransfereAddressView::kTransferFailed = QStringLiteral("転送できませんでした。通話はそのまま保留中です。");

namespace {
// After back, the in-call page refreshes its buttons this much later (the resume is under way).
constexpr int kRefreshDelayMs = 200;
// The main window's transfer message follows a blind transfer after this delay.

const QRegularExpression &plainNumber()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    return pattern;
}
} // namespace

TransfereAddressView::TransfereAddressView(CallWindow *popup, Directory *directory, CallSession *session, QWidget *parent)
    : QuickView(parent), m_popup(popup), m_directory(directory), m_session(session),
      m_contacts(new AddressListModel(this)), m_departs(new StringListModel(this))
{
    publish(QStringLiteral("myContacts"), m_contacts);
    publish(QStringLiteral("myDeparts"), m_departs);
    setMinimumAndInitialSize(270, 481);
    loadDocument(QStringLiteral("mTransferAddressView"), QStringLiteral("transferaddressview.qml"));
    if (m_directory)
        connect(m_directory, &Directory::changed, this, &TransfereAddressView::slot_get_address_result);
}

void TransfereAddressView::viewWillAppear()
{
    if (!m_directory)
        return;
    // The directory held since the sign-in (or the last reload) is shown at once: opening the picker
    // during a call costs no download. A load under way is waited for.
    switch (m_directory->state()) {
    case Directory::State::NotLoaded:
        showLoading();
        m_directory->load();
        break;
    case Directory::State::Loading:
        showLoading();
        break;
    default:
        slot_get_address_result();
        break;
    }
}

void TransfereAddressView::showLoading()
{
    setRootProperty("err_string", QString());
    m_contacts->clearRows();
    setRootProperty("showprogressBar", true);
    setRootProperty("darkMode", isDarkModeEnabled());
    qDebug() << "<TransfereAddressView> showprogressBar";
}

void TransfereAddressView::slot_get_address_result()
{
    if (!m_directory)
        return;
    const Directory::State status = m_directory->state();
    if (status == Directory::State::Loading)
        return;
    qDebug() << "<TransfereAddressView> fetchAddressContact_status :" << int(status);
    setRootProperty("showprogressBar", false);
    setRootProperty("darkMode", isDarkModeEnabled());
    // A failed load shows the failure and its retry even when some pages arrived: a part of the
    // directory shown as if whole would hide colleagues from the transfer without a word.
    const bool shown = m_directory->loadedWithEntries();
    setRootProperty("err_string", shown ? QString() : EmptyErrorView::kFailureText);
    rebuildDepartments();
    refill();
    setRootProperty("comboBoxIdx", m_departs->rowCount() > 0 ? m_selectedDepartIndex : -1);
    setRootProperty("search_text", m_searchText);
}

void TransfereAddressView::rebuildDepartments()
{
    const bool listed = m_directory && m_directory->loadedWithEntries();
    m_selectedDepartIndex = DepartmentRows::fill(m_departs, {kAllDepartments, AddressRules::kContacts, AddressRules::kStaff},
                                                 listed, listed ? m_directory->listedDepartments() : QStringList(),
                                                 m_selectedDepart);
}

void TransfereAddressView::refill()
{
    // "全部署" lists everything, as the empty category does.
    const QString category = m_selectedDepart == kAllDepartments ? QString() : m_selectedDepart;
    m_contacts->setRows(m_directory ? m_directory->rows(category, m_searchText) : QList<AddressRowPtr>(), m_searchText,
                        isDarkModeEnabled());
}

void TransfereAddressView::slot_update_searchtext(const QString &searchStr)
{
    setRootProperty("enableDialButton", plainNumber().match(searchStr).hasMatch());
    // The field reports every change, also the ones this view makes; an unchanged text changes nothing.
    if (searchStr == m_searchText)
        return;
    m_searchText = searchStr;
    refill();
}

void TransfereAddressView::slot_didselect_row_at(int Index, const QString &name)
{
    qDebug() << "<TransfereAddressView> didselect_row_at Id:" << Index << name;
}

void TransfereAddressView::slot_combox_changedValue(int Index)
{
    qDebug() << "<TransfereAddressView> combox_changedValue :" << Index << m_departs->nameAt(Index);
    m_selectedDepart = m_departs->nameAt(Index).trimmed();
    m_selectedDepartIndex = Index;
    refill();
}

void TransfereAddressView::slot_return_click()
{
    writeLog(QStringLiteral("[TransfereAddressView] onReturnClick"));
    // The in-call page held the call for the transfer: back means the transfer is off.
    if (m_session)
        m_session->abandonTransfer();
    if (!m_popup)
        return;
    m_popup->showOnCallView();
    m_popup->refreshOnCallView(kRefreshDelayMs);
}

void TransfereAddressView::logTarget(const QString &tag, int id, const QString &name, const QString &number,
                                     const QString &organization) const
{
    writeLog(QStringLiteral("<TransfereAddressView> %1 :%2 name : %3 phonenumber:%4 Organization:%5")
                 .arg(tag)
                 .arg(id)
                 .arg(name, number, organization));
}

void TransfereAddressView::withTarget(const QString &name, const QString &number, const QString &organization,
                                      std::function<void(const DestinationAddress &)> act)
{
    if (!m_session)
        return;
    // The hold tone stops: the user is about to talk to the target or to leave the call.
    if (m_popup)
        m_popup->stopLoopingSound();
    m_session->createAddress(number).then(this, [name, organization, act](DestinationAddress address) {
        if (address.isNull())
            return;
        address.displayName = name;
        address.setOrganization(organization);
        act(address);
    });
}

void TransfereAddressView::slot_attend_transfer_invite(int curID, const QString &curName, const QString &curPhoneNumber,
                                                       const QString &curOrganization)
{
    logTarget(QStringLiteral("slot_attend_transfer_invite"), curID, curName, curPhoneNumber, curOrganization);
    // Placed only while the caller is held; the engine then has the popup window show the transfer in
    // progress. Otherwise nothing happens and the picker stays.
    withTarget(curName, curPhoneNumber, curOrganization,
               [session = m_session](const DestinationAddress &target) { session->consult(target); });
}

void TransfereAddressView::slot_transfer(int curID, const QString &curName, const QString &curPhoneNumber,
                                         const QString &curOrganization)
{
    logTarget(QStringLiteral("slot_transfer"), curID, curName, curPhoneNumber, curOrganization);
    // The call is handed over once: a second press would report a second transfer.
    if (m_blindTransferPosted)
        return;
    withTarget(curName, curPhoneNumber, curOrganization, [this, curName](const DestinationAddress &target) {
        m_blindTransferPosted = true;
        // The session reports the outcome: the far end took the caller over (the engine ends our leg,
        // the popup window closes on its release and the main window confirms), or the REFER could not
        // be sent or was refused (the caller is still here, held: the user can try again or go back).
        connect(
            m_session, &CallSession::transferFailed, this,
            [this] {
                m_blindTransferPosted = false;
                showTransferFailed();
            },
            Qt::SingleShotConnection);
        m_session->blindTransfer(target, curName);
    });
}

void TransfereAddressView::showTransferFailed()
{
    showCallWarning(kTransferFailed, QStringLiteral("transferFailedWarning"));
}

void TransfereAddressView::slot_reload_click()
{
    // A load already under way brings the fresh directory. A directory shown stays in the list while
    // it is refreshed.
    if (!m_directory || m_directory->busy())
        return;
    if (!m_directory->loadedWithEntries())
        showLoading();
    m_directory->reload();
}

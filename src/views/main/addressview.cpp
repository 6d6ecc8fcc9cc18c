#include "views/main/addressview.h"

#include "api/settingdata.h"
#include "views/common/addresslistmodel.h"
#include "views/common/addressrules.h"
#include "views/common/departmentrows.h"
#include "views/common/emptyerrorview.h"
#include "views/common/stringlistmodel.h"
#include "views/main/mainframe.h"

#include <QDebug>

const QString AddressView::kEmptyTitle = QStringLiteral("電話帳の登録がありません。");

AddressView::AddressView(SettingData *settings, MainFrame *frame, QWidget *parent)
    : QuickView(parent), m_settings(settings), m_frame(frame), m_contacts(new AddressListModel(this)),
      m_departs(new StringListModel(this))
{
    publish(QStringLiteral("myContacts"), m_contacts);
    publish(QStringLiteral("myDeparts"), m_departs);
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mAddressView"), QStringLiteral("addressview.qml"));
    if (m_settings)
        connect(m_settings, &SettingData::signal_get_address_result, this, &AddressView::slot_get_address_result);
}

void AddressView::fetch(int id, bool isStaff)
{
    if (!m_settings)
        return;
    if (m_settings->addressLoadState != SettingData::NotLoaded) {
        slot_get_address_result();
        return;
    }
    // Members first: clearing the field below reports its text back through slot_update_searchtext,
    // which must find nothing changed (and so keep the contact to select).
    m_searchText.clear();
    m_categoryText.clear();
    m_categoryRow = -1;
    m_selectedId = id;
    m_selectedIsStaff = isStaff;
    setRootProperty("err_string", QString());
    m_contacts->clearRows();
    setRootProperty("showprogressBar", true);
    setRootProperty("comboBoxIdx", -1);
    setRootProperty("search_text", QString());
    setRootProperty("darkMode", isDarkModeEnabled());
    qDebug() << "<AddressView> showprogressBar";
    m_settings->getAddressContactList(1);
}

void AddressView::clearContacts()
{
    m_contacts->clearRows();
    m_book.clear();
    m_selectedId = -1;
    m_selectedIsStaff = true;
}

void AddressView::slot_get_address_result()
{
    if (!m_settings)
        return;
    const int status = m_settings->addressLoadState;
    if (status == SettingData::Loading || status > SettingData::LoadFailed)
        return;
    qDebug() << "<AddressView> fetchAddressContact_status :" << status;
    setRootProperty("showprogressBar", false);
    setRootProperty("err_title", QString());
    setRootProperty("darkMode", isDarkModeEnabled());

    // A failed load shows the failure and its retry even when some pages arrived: a partial
    // directory shown as if complete would hide colleagues without a word.
    if (status == SettingData::LoadFailed) {
        m_book.clear();
        setRootProperty("err_string", EmptyErrorView::kFailureText);
    } else if (m_settings->addressContactList.isEmpty()) {
        m_book.clear();
        setRootProperty("err_title", kEmptyTitle);
        setRootProperty("err_string", QStringLiteral(" ")); // the title alone, no text
    } else {
        m_book.load(m_settings->addressContactList);
        setRootProperty("err_string", QString());
    }

    rebuildDepartments();
    refill();
    setRootProperty("comboBoxIdx", m_departs->rowCount() > 0 ? m_categoryRow : -1);
    setRootProperty("search_text", m_searchText);
}

void AddressView::rebuildDepartments()
{
    const int row = DepartmentRows::fill(m_departs, {AddressRules::kAll, AddressRules::kContacts, AddressRules::kStaff},
                                         m_book.entries(), m_categoryText);
    if (row >= 0)
        m_categoryRow = row;
}

void AddressView::refill()
{
    m_contacts->setRows(m_book.rows(m_categoryText, m_searchText), m_searchText, isDarkModeEnabled());
    selectAfterRefill();
}

void AddressView::selectAfterRefill()
{
    const int row = m_contacts->findRow(m_selectedId, m_selectedIsStaff);
    if (!root())
        return;
    if (row < 0) {
        setRootProperty("curID", -1);
        if (m_frame)
            m_frame->clearContactDetail();
        return;
    }
    setRootProperty("curID", m_selectedId);
    QObject *list = child(QStringLiteral("listView"));
    if (list)
        QMetaObject::invokeMethod(list, "scrollToIndex", Q_ARG(QVariant, row));
    if (m_frame)
        m_frame->showContactDetail(m_selectedId, m_selectedIsStaff);
}

void AddressView::slot_update_searchtext(const QString &searchStr)
{
    // The field reports every change, also the ones this view makes; an unchanged text changes nothing.
    if (searchStr == m_searchText)
        return;
    m_selectedId = -1;
    m_searchText = searchStr;
    refill();
}

void AddressView::slot_didselect_row_at(int Index, const QString &name, bool isStaff)
{
    qDebug() << "<AddressView> didselect_row_at Id:" << Index << "name:" << name
             << (isStaff ? QStringLiteral("社内") : QStringLiteral("社外"));
    m_selectedId = Index;
    m_selectedIsStaff = isStaff;
    if (m_frame)
        m_frame->showContactDetail(Index, isStaff);
}

void AddressView::slot_combox_changedValue(int Index)
{
    qDebug() << "<AddressView> combox_changedValue :" << Index << "name:" << m_departs->nameAt(Index);
    m_selectedId = -1;
    m_categoryText = m_departs->nameAt(Index).trimmed();
    m_categoryRow = Index;
    refill();
}

void AddressView::slot_reload_click()
{
    reload(-1, true);
}

void AddressView::slot_reload_contacts(int id, bool isStaff)
{
    qDebug() << "<AddressView> reload contacts id:" << id << "isStaff:" << isStaff;
    reload(id, isStaff);
}

void AddressView::reload(int id, bool isStaff)
{
    if (!m_settings)
        return;
    // A load already running brings fresh data; starting another now would append the pages of
    // both loads to the one list. Its result selects the contact asked for here.
    if (m_settings->addressLoadState == SettingData::Loading) {
        m_selectedId = id;
        m_selectedIsStaff = isStaff;
        return;
    }
    m_settings->addressLoadState = SettingData::NotLoaded;
    fetch(id, isStaff);
}

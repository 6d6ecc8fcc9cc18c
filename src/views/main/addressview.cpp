#include "views/main/addressview.h"

#include "session/directory.h"
#include "views/common/addresslistmodel.h"
#include "views/common/addressrules.h"
#include "views/common/departmentrows.h"
#include "views/common/emptyerrorview.h"
#include "views/common/stringlistmodel.h"
#include "views/main/mainframe.h"

#include <QDebug>

const QString AddressView::kEmptyTitle = QStringLiteral("電話帳の登録がありません。");

AddressView::AddressView(Directory *directory, MainFrame *frame, QWidget *parent)
    : QuickView(parent), m_directory(directory), m_frame(frame), m_contacts(new AddressListModel(this)),
      m_departs(new StringListModel(this))
{
    publish(QStringLiteral("myContacts"), m_contacts);
    publish(QStringLiteral("myDeparts"), m_departs);
    setMinimumAndInitialSize(270, 480);
    loadDocument(QStringLiteral("mAddressView"), QStringLiteral("addressview.qml"));
    if (m_directory)
        connect(m_directory, &Directory::changed, this, &AddressView::slot_get_address_result);
}

void AddressView::fetch(int id, bool isStaff)
{
    if (!m_directory)
        return;
    if (m_directory->state() != Directory::State::NotLoaded) {
        slot_get_address_result();
        return;
    }
    showLoading(id, isStaff);
    m_directory->load();
}

void AddressView::showLoading(int id, bool isStaff)
{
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
}

void AddressView::clearContacts()
{
    m_contacts->clearRows();
    m_selectedId = -1;
    m_selectedIsStaff = true;
}

void AddressView::slot_get_address_result()
{
    if (!m_directory)
        return;
    const Directory::State status = m_directory->state();
    if (status == Directory::State::Loading)
        return;
    qDebug() << "<AddressView> fetchAddressContact_status :" << int(status);
    setRootProperty("showprogressBar", false);
    setRootProperty("err_title", QString());
    setRootProperty("darkMode", isDarkModeEnabled());

    // A failed load shows the failure and its retry even when some pages arrived: a partial
    // directory shown as if complete would hide colleagues without a word.
    if (status == Directory::State::LoadFailed) {
        setRootProperty("err_string", EmptyErrorView::kFailureText);
    } else if (!m_directory->loadedWithEntries()) {
        setRootProperty("err_title", kEmptyTitle);
        setRootProperty("err_string", QStringLiteral(" ")); // the title alone, no text
    } else {
        setRootProperty("err_string", QString());
    }

    rebuildDepartments();
    refill();
    setRootProperty("comboBoxIdx", m_departs->rowCount() > 0 ? m_categoryRow : -1);
    setRootProperty("search_text", m_searchText);
}

void AddressView::rebuildDepartments()
{
    const bool listed = m_directory && m_directory->loadedWithEntries();
    const int row = DepartmentRows::fill(m_departs, {AddressRules::kAll, AddressRules::kContacts, AddressRules::kStaff},
                                         listed, listed ? m_directory->listedDepartments() : QStringList(),
                                         m_categoryText);
    if (row >= 0)
        m_categoryRow = row;
}

void AddressView::refill()
{
    m_contacts->setRows(m_directory ? m_directory->rows(m_categoryText, m_searchText) : QList<AddressRowPtr>(),
                        m_searchText, isDarkModeEnabled());
    selectAfterRefill();
}

void AddressView::selectAfterRefill()
{
    const int row = m_contacts->findRow(m_selectedId, m_selectedIsStaff);
    if (!root())
        return;
    // The right pane belongs to the list shown: a load that ends while the history or the settings
    // are shown leaves their page there.
    const bool ownsRightPane = m_frame && m_frame->showsAddressList();
    if (row < 0) {
        setRootProperty("curID", -1);
        if (ownsRightPane)
            m_frame->clearContactDetail();
        return;
    }
    setRootProperty("curID", m_selectedId);
    QObject *list = child(QStringLiteral("listView"));
    if (list)
        QMetaObject::invokeMethod(list, "scrollToIndex", Q_ARG(QVariant, row));
    if (ownsRightPane)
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
    if (!m_directory)
        return;
    // A load already running brings fresh data; its result selects the contact asked for here. So
    // does a refresh of the directory shown, which stays in the list (search and department kept)
    // until the new one is swapped in.
    if (m_directory->busy() || m_directory->loadedWithEntries()) {
        m_selectedId = id;
        m_selectedIsStaff = isStaff;
    } else {
        showLoading(id, isStaff);
    }
    m_directory->reload();
}

/*
 * Runs the dialer page. The constructor wires the copy and paste actions, publishes the
 * outbound-number model, loads the document and listens for the settings' outbound-number result.
 * viewWillAppear clears the display and then either rebuilds the selector from the stored accounts
 * at once or asks the settings to fetch them. Either way the work ends in
 * slot_getOutlinePhoneNumber_result. That slot picks m_selectedNumber and persists it through
 * rememberSelectedNumber, as the combo slot also does. The dial button reads the display, checks
 * it and hands the number and the built address to the session.
 */
#include "views/calls/dialerview.h"

#include "api/settingdata.h"
#include "base/logger.h"
#include "session/callsession.h"
#include "session/directory.h"
#include "views/calls/callwindow.h"
#include "storage/settingkeys.h"
#include "views/calls/dialdigits.h"
#include "views/calls/keypadkey.h"
#include "views/common/stringlistmodel.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>

namespace {
const QString kNoNumberWarning = QStringLiteral("ご利用できるAI電話番号がございません");
const QString kFreeDialWarning = QStringLiteral("現在、0120番号の電話には対応しておりません。ご了承ください。");
const QString kFreeDialPrefix = QStringLiteral("0120");
const QString kUnknownName = QStringLiteral("不明");
const QString kPlaceholderChoose = QStringLiteral("通知番号選択");
const QString kPlaceholderNone = QStringLiteral("番号がありません");
const QString kCopy = QStringLiteral("コピー");
const QString kPaste = QStringLiteral("ペースト");
const QString kErrorTitle = QStringLiteral("エラー");
const QString kLogViewWillAppear = QStringLiteral("[DialerView] viewWillAppear");
} // namespace

DialerView::DialerView(CallWindow *popup, CallSession *session, SettingData *settings, const Directory *directory,
                       QWidget *parent)
    : QuickView(parent), m_popup(popup), m_session(session), m_settings(settings), m_directory(directory),
      m_numbers(new StringListModel(this)), m_menu(new QMenu(this)), m_copyAction(new QAction(kCopy, this)),
      m_pasteAction(new QAction(kPaste, this))
{
    connect(m_copyAction, &QAction::triggered, this, &DialerView::slot_right_menu_copy_clicked);
    connect(m_pasteAction, &QAction::triggered, this, &DialerView::slot_right_menu_paste_clicked);
    // The model is published before the document loads, and publishContext publishes it again on
    // every appearance.
    publish(QStringLiteral("outPhoneNumbers"), m_numbers);
    loadDocument(QStringLiteral("mDialerView"), QStringLiteral("dialerView.qml"));
    if (m_settings)
        connect(m_settings, &SettingData::signal_getOutlinePhoneNumber_result, this,
                &DialerView::slot_getOutlinePhoneNumber_result);
}

void DialerView::publishContext()
{
    publish(QStringLiteral("mDialerView"), this);
    publish(QStringLiteral("outPhoneNumbers"), m_numbers);
}

void DialerView::viewWillAppear()
{
    writeLog(kLogViewWillAppear);
    publishContext();
    setRootProperty("dialnumbers", QString());
    setRootProperty("curComboBoxIdx", -1);
    // A missing key reads as 0, as does a null settings object. Any nonzero count, even a negative
    // one, rebuilds at once from the stored values; the slot then treats a count of 0 or less as
    // no number.
    const int count = m_settings ? m_settings->getAccounts().value(SettingKeys::outlinePhoneNumberCount).toInt() : 0;
    if (count != 0) {
        slot_getOutlinePhoneNumber_result();
        return;
    }
    setRootProperty("enableComboBox", false);
    setRootProperty("curComboBoxIdx", -1);
    setRootProperty("comboPlaceholder", kPlaceholderChoose);
    // The answer arrives through the signal connected in the constructor, which runs the same slot
    // as the stored-count path.
    if (m_settings)
        m_settings->getOutlinePhoneNumber();
}

void DialerView::slot_playPadButtonSound(int Index)
{
    KeypadKey::press(m_popup, m_session, Index);
}

void DialerView::slot_getOutlinePhoneNumber_result()
{
    if (!m_settings)
        return;
    const SettingsMap accounts = m_settings->getAccounts();
    const int count = accounts.value(SettingKeys::outlinePhoneNumberCount).toInt();
    // There are three cases: no numbers, one number shown as plain text, or several numbers
    // offered in the selector.
    if (count <= 0) {
        m_selectedNumber.clear();
        setRootProperty("enableComboBox", false);
        setRootProperty("comboPlaceholder", kPlaceholderNone);
    } else if (count == 1) {
        m_selectedNumber = accounts.value(SettingKeys::outlinePhoneNumberKey(0));
        // When the single stored number is empty, m_selectedNumber stays empty and the document
        // properties are left as they were.
        if (!m_selectedNumber.isEmpty()) {
            // A single number is shown as text, not as a selector.
            setRootProperty("comboPlaceholder", m_selectedNumber);
            setRootProperty("enableComboBox", false);
        }
    } else {
        const QString lastUsed = accounts.value(SettingKeys::lastUsedOutlinePhoneNumber);
        m_numbers->clearRows();
        int chosen = -1;
        // With three numbers where the last-used one sits at index 2, chosen is 2. When the
        // last-used number is absent, chosen falls back to row 0.
        for (int i = 0; i < count; ++i) {
            const QString number = accounts.value(SettingKeys::outlinePhoneNumberKey(i));
            m_numbers->addRow(number, accounts.value(SettingKeys::outlinePhoneNumberValue(i)));
            if (number == lastUsed)
                chosen = i;
        }
        if (chosen < 0)
            chosen = 0;
        m_selectedNumber = m_numbers->nameAt(chosen);
        setRootProperty("enableComboBox", true);
        // The reset makes the document notice the row even when it is the same as before.
        setRootProperty("curComboBoxIdx", -1);
        setRootProperty("curComboBoxIdx", chosen);
    }
    // Saves only when the choice differs from the stored last-used number, so repeated appearances
    // do not rewrite the accounts. With no numbers, an old last-used value is replaced by an empty
    // one.
    if (m_selectedNumber != accounts.value(SettingKeys::lastUsedOutlinePhoneNumber))
        rememberSelectedNumber();
}

void DialerView::slot_combox_changedValue(int Index)
{
    // The user's pick is stored as last used, so the next rebuild selects the same row again.
    m_selectedNumber = m_numbers->nameAt(Index);
    rememberSelectedNumber();
}

void DialerView::rememberSelectedNumber()
{
    if (!m_settings)
        return;
    // This is a read-modify-write of the whole accounts map, so every other key is saved back
    // unchanged.
    SettingsMap accounts = m_settings->getAccounts();
    accounts[SettingKeys::lastUsedOutlinePhoneNumber] = m_selectedNumber;
    m_settings->save_accounts(accounts);
}

void DialerView::slot_dialerbutton_click()
{
    // The checks run in order. The session must be idle and an outbound number must be chosen. An
    // empty display is filled rather than dialled, and numbers starting with 0120 are refused.
    if (!m_session || !m_session->isIdle())
        return;
    if (m_selectedNumber.isEmpty()) {
        showWarning(kNoNumberWarning);
        return;
    }
    const QString number = rootProperty("dialnumbers").toString();
    if (number.isEmpty()) {
        // Redial fills the display; a second press dials.
        const QString last = m_session->lastCallerNumber();
        if (!last.isEmpty())
            setRootProperty("dialnumbers", last);
        return;
    }
    if (number.startsWith(kFreeDialPrefix)) {
        showWarning(kFreeDialWarning);
        return;
    }
    // The screen's details of the call; the engine builds the address and places the call without
    // this (GUI) thread waiting for it.
    DestinationAddress address;

    // The name of the first directory entry (in stored order) that lists this exact number.
    QString displayName = kUnknownName;
    if (const DirectoryEntry *entry = m_directory ? m_directory->entryWithNumber(number) : nullptr) {
        // The two name parts are joined with no separator, so family "A" and given "B" give "AB".
        // The organization is set only when the entry has a sublabel.
        displayName = entry->familyName + entry->givenName;
        if (!entry->sublabel.isEmpty())
            address.setOrganization(entry->sublabel);
    }
    address.displayName = displayName;
    // The outbound number chosen in the selector becomes the number the call presents.
    address.setCalloutNumber(m_selectedNumber);
    m_session->dial(number, address);
}

void DialerView::slot_right_menu_copy_clicked()
{
    const QString number = rootProperty("dialnumbers").toString();
    // An empty display leaves the clipboard untouched.
    if (!number.isEmpty())
        QGuiApplication::clipboard()->setText(number);
}

void DialerView::slot_right_menu_paste_clicked()
{
    // The pasted digits are appended to what the display already holds. For example, a display of
    // "03" plus a clipboard of "(555) 12" gives "0355512".
    const QString digits = DialDigits::lettersToDigits(QGuiApplication::clipboard()->text());
    setRootProperty("dialnumbers", QString(rootProperty("dialnumbers").toString() + digits));
}

void DialerView::contextMenuEvent(QContextMenuEvent *event)
{
    // Clicks at or below topbarHeight are ignored so that the event propagates to the parent
    // widget.
    if (event->pos().y() >= rootProperty("topbarHeight").toInt()) {
        event->ignore();
        return;
    }
    // The menu is rebuilt on every open, so each action appears only while its source has text at
    // that moment.
    m_menu->clear();
    if (!rootProperty("dialnumbers").toString().isEmpty())
        m_menu->addAction(m_copyAction);
    if (!QGuiApplication::clipboard()->text().isEmpty())
        m_menu->addAction(m_pasteAction);
    m_menu->popup(event->globalPos());
    event->accept();
}

void DialerView::showWarning(const QString &text)
{
    // exec blocks until the single Yes button closes the box. Plain text format keeps the message
    // from being read as rich text.
    QMessageBox box(QMessageBox::Warning, kErrorTitle, text, QMessageBox::Yes);
    box.setTextFormat(Qt::PlainText);
    box.setFixedSize(box.sizeHint());
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.setWindowIcon(QIcon(QStringLiteral(":/images/zezadaradezed.ico")));
    box.exec();
}

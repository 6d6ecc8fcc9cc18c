// SipPhone: call control operations of the GUI thread (building destinations, placing calls, the
// microphone, key tones, the blind-transfer request). Each runs its SIP work as an engine task; what
// crosses the threads is plain data (DestinationAddress, texts), never a liblinphone handle.

#include "sip/partytext.h"
#include "sip/sipphone.h"

#include "base/logger.h"
#include "sip/sipphonetexts.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QDateTime>

#include <bctoolbox/port.h>

using namespace SipPhoneTexts;

namespace {
QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Takes over a string the core allocated.
QByteArray takeCoreString(char *text)
{
    if (!text)
        return {};
    QByteArray copy(text);
    bctbx_free(text);
    return copy;
}

// Engine thread: the SIP address of a destination, with its display name and address headers; null
// when the URI does not parse. The caller releases it.
LinphoneAddress *makeAddress(const DestinationAddress &destination)
{
    if (destination.isNull())
        return nullptr;
    LinphoneAddress *address =
        linphone_factory_create_address(linphone_factory_get(), destination.uri.toUtf8().constData());
    if (!address)
        return nullptr;
    if (!destination.displayName.isEmpty())
        linphone_address_set_display_name(address, destination.displayName.toUtf8().constData());
    for (auto it = destination.headers.cbegin(); it != destination.headers.cend(); ++it)
        linphone_address_set_header(address, it.key().toUtf8().constData(), it.value().toUtf8().constData());
    return address;
}

bool isDtmfKey(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('*') || key == QLatin1Char('#');
}
} // namespace

// --- GUI thread ---------------------------------------------------------------------------------------

QFuture<DestinationAddress> SipPhone::createAddress(const QString &text)
{
    return runOnEngineAsync([this, text] { return engineCreateAddress(text); });
}

QString SipPhone::uniqueIdAccountName() const
{
    // The settings store belongs to the GUI thread: the account name is read here, not on the engine.
    return m_settings ? m_settings->getAccounts().value(SettingKeys::sipAccountName) : QString();
}

QFuture<void> SipPhone::inviteAddressWithParams(const DestinationAddress &address)
{
    return runOnEngineAsync([this, address, accountName = uniqueIdAccountName()] { engineInvite(address, accountName); });
}

QFuture<void> SipPhone::dial(const QString &text, const DestinationAddress &details)
{
    return runOnEngineAsync([this, text, details, accountName = uniqueIdAccountName()] {
        DestinationAddress address = engineCreateAddress(text);
        if (address.isNull())
            return;
        if (!details.displayName.isEmpty())
            address.displayName = details.displayName;
        for (auto it = details.headers.cbegin(); it != details.headers.cend(); ++it)
            address.headers.insert(it.key(), it.value());
        engineInvite(address, accountName);
    });
}

QFuture<void> SipPhone::toggleMic()
{
    return runOnEngineAsync([this] {
        if (!m_core)
            return;
        linphone_core_enable_mic(m_core, !linphone_core_mic_enabled(m_core));
        publishMicState();
    });
}

void SipPhone::sendDtmf(QChar key)
{
    if (!isDtmfKey(key))
        return;
    const char dtmf = key.toLatin1();
    postToEngine([this, dtmf] { engineSendDtmf(dtmf); });
}

void SipPhone::requestBlindTransfer(const DestinationAddress &target)
{
    // The address is built on the engine, which then posts the request; the loop serves it on its
    // next turn (the mailbox keeps the one-shot rule and releases a target a newer post replaces).
    postToEngine([this, target] {
        LinphoneAddress *address = makeAddress(target);
        m_mailbox.postRequests([address](PostedRequests &r) {
            r.blindTransfer = true;
            r.blindTarget = address;
        });
    });
}

// --- engine thread ------------------------------------------------------------------------------------

void SipPhone::publishMicState()
{
    assertEngineThread();
    const bool muted = m_core && !linphone_core_mic_enabled(m_core);
    m_snapshot.update([muted](EngineSnapshot::Data &data) { data.micMuted = muted; });
}

DestinationAddress SipPhone::engineCreateAddress(const QString &text)
{
    assertEngineThread();
    if (!m_core || text.isEmpty())
        return {};
    LinphoneAccount *account = linphone_core_get_default_account(m_core);
    const QByteArray raw = text.toUtf8();

    QByteArray normalized = raw;
    if (linphone_account_is_phone_number(account, raw.constData())) {
        const QByteArray phone = takeCoreString(linphone_account_normalize_phone_number(account, raw.constData()));
        if (!phone.isEmpty())
            normalized = phone;
    }
    LinphoneAddress *address = linphone_account_normalize_sip_uri(account, normalized.constData());
    if (!address)
        return {};
    if (account) {
        const QByteArray judged = linphone_account_get_params(account) ? normalized : raw;
        if (linphone_account_is_phone_number(account, judged.constData())) {
            const QByteArray phone = takeCoreString(linphone_account_normalize_phone_number(account, judged.constData()));
            if (!phone.isEmpty())
                linphone_address_set_username(address, phone.constData());
        }
    }

    DestinationAddress destination;
    destination.uri = QString::fromUtf8(takeCoreString(linphone_address_as_string_uri_only(address)));
    destination.displayName = fromUtf8(linphone_address_get_display_name(address));
    linphone_address_unref(address);
    return destination;
}

void SipPhone::engineInvite(const DestinationAddress &destination, const QString &accountName)
{
    assertEngineThread();
    if (!m_core)
        return;
    LinphoneCall *current = m_slots.current();
    LinphoneCall *transfer = m_slots.transfer();
    if (current && transfer)
        return; // both lines busy

    LinphoneAddress *address = makeAddress(destination);
    if (!address)
        return;

    const QString displayName = fromUtf8(linphone_address_get_display_name(address));
    const QString userName = fromUtf8(linphone_address_get_username(address));
    const QString displayText = PartyText::displayText(displayName, userName);
    const QString number = PartyText::shownNumber(userName);
    // The screens read the call's party back from the address: the display text goes onto it.
    linphone_address_set_display_name(address, displayText.toUtf8().constData());

    LinphoneCallParams *params = linphone_core_create_call_params(m_core, nullptr);

    if (!current) {
        // A main call.
        const QString calloutNumber =
            fromUtf8(linphone_address_get_header(address, calloutNumberHeader.toUtf8().constData()));
        if (!calloutNumber.isEmpty())
            linphone_call_params_add_custom_header(params, aiPhoneNumberHeader.constData(),
                                                   calloutNumber.toUtf8().constData());
        const QString uniqueId = (accountName.isEmpty() ? appUniqueIdPrefix : accountName)
            + QDateTime::currentDateTime().toString(uniqueIdTimeFormat);
        linphone_call_params_add_custom_header(params, uniqueIdHeader.constData(), uniqueId.toUtf8().constData());
        // The SIP stack drops an address header named like the standard Organization header instead
        // of turning it into a message header (callout_number goes through); carry it ourselves so
        // that the PBX receives it. The address keeps it too, for the screens.
        if (const char *organization = linphone_address_get_header(address, organizationHeader.toUtf8().constData()))
            linphone_call_params_add_custom_header(params, organizationHeader.toUtf8().constData(), organization);

        writeLog(logInvite.arg(displayText));
        // OutgoingInit is reported inside the invite: the call takes the current slot there.
        if (LinphoneCall *call = linphone_core_invite_address_with_params(m_core, address, params)) {
            CallInfo *info = CallInfo::ensure(call);
            writeLog(logInvitePlaced);
            info->number = number;
            info->uniqueId = uniqueId;
            if (worthRedialling(number))
                m_snapshot.update([&number](EngineSnapshot::Data &data) { data.lastCallerNumber = number; });
        }
    } else {
        // The consultation call of an attended transfer: it carries the held call's unique id and is
        // placed only while the current call is held.
        writeLog(logConsultation.arg(displayText));
        if (const CallInfo *held = CallInfo::of(current))
            linphone_call_params_add_custom_header(params, uniqueIdHeader.constData(), held->uniqueId.toUtf8().constData());
        if (linphone_call_get_state(current) == LinphoneCallStatePaused) {
            if (LinphoneCall *call = linphone_core_invite_address_with_params(m_core, address, params)) {
                CallInfo::ensure(call);
                m_slots.takeTransfer(call);
                m_slots.publish(m_snapshot);
                Q_EMIT signal_callEvent(m_callStates.describe(call, CallEvent::Kind::Slotted));
            }
        }
    }

    linphone_call_params_unref(params);
    linphone_address_unref(address);
}

void SipPhone::engineSendDtmf(char key)
{
    assertEngineThread();
    auto notHeld = [](LinphoneCall *call) {
        return call && linphone_call_get_state(call) != LinphoneCallStatePaused;
    };
    LinphoneCall *target = nullptr;
    if (notHeld(m_slots.transfer()))
        target = m_slots.transfer();
    else if (notHeld(m_slots.current()))
        target = m_slots.current();
    if (target)
        linphone_call_send_dtmf(target, key);
}

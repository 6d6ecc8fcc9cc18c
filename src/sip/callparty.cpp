#include "sip/callparty.h"

#include "sip/callerheader.h"
#include "sip/callinfo.h"
#include "sip/callupdateevent.h"
#include "sip/partytext.h"
#include "sip/remoteaddress.h"
#include "sip/sipphone.h"
#include "sip/sipphonetexts.h"

#include <linphone/core.h>

namespace {
const char *kOrganizationHeader = "organization";
const char *kAiPhoneNumberHeader = "aiPhoneNumber";
const char *kScenarioNameHeader = "scenarioName";

// Replaces `value` with `parsed` when that is not empty; true when it did.
bool takeParsed(QString &value, const QString &parsed)
{
    if (parsed.isEmpty())
        return false;
    value = parsed;
    return true;
}

// Engine thread, inside a task: reads the party and writes the caller header's values back.
CallParty resolve(LinphoneCall *call)
{
    CallParty party;
    party.handle = CallUpdateEvent::handleText(call);
    party.state = int(linphone_call_get_state(call));

    // The core hands out its own remote address object; the engine's call-state handling writes the
    // caller's name onto it the same way, so every screen reads one version of the party.
    auto *remote = const_cast<LinphoneAddress *>(linphone_call_get_remote_address(call));
    if (remote) {
        const QString user = QString::fromUtf8(linphone_address_get_username(remote));
        party.number = PartyText::shownNumber(user);
        party.name = QString::fromUtf8(linphone_address_get_display_name(remote));
        party.organization = RemoteAddress::header(remote, kOrganizationHeader);
        party.aiPhoneNumber = RemoteAddress::header(remote, kAiPhoneNumberHeader);
        party.scenarioName = RemoteAddress::header(remote, kScenarioNameHeader);
    }

    if (const LinphoneCallParams *params = linphone_call_get_remote_params(call)) {
        const CallerHeader caller = parseCallerHeader(params);
        party.uniqueId = QString::fromUtf8(
            linphone_call_params_get_custom_header(params, SipPhoneTexts::uniqueIdHeader.constData()));
        if (takeParsed(party.name, caller.name) && remote)
            linphone_address_set_display_name(remote, party.name.toUtf8().constData());
        if (takeParsed(party.organization, caller.organization))
            RemoteAddress::setHeader(remote, kOrganizationHeader, party.organization);
        if (takeParsed(party.number, caller.number))
            RemoteAddress::setUser(remote, party.number);
        if (takeParsed(party.aiPhoneNumber, caller.aiPhoneNumber))
            RemoteAddress::setHeader(remote, kAiPhoneNumberHeader, party.aiPhoneNumber);
        if (takeParsed(party.scenarioName, caller.scenarioName))
            RemoteAddress::setHeader(remote, kScenarioNameHeader, party.scenarioName);
    }

    if (CallInfo *info = CallInfo::of(call)) {
        info->shownNumber = party.number;
        if (!party.uniqueId.isEmpty())
            info->uniqueId = party.uniqueId;
    }
    return party;
}
} // namespace

QFuture<std::optional<CallParty>> CallParty::ofCurrentCall(SipPhone *phone)
{
    if (!phone || phone->phoneRunAble() == -1)
        return QtFuture::makeReadyFuture(std::optional<CallParty>());
    return phone->runOnEngineAsync([phone]() -> std::optional<CallParty> {
        LinphoneCall *call = phone->callSlots().current();
        if (!call)
            return std::nullopt;
        return resolve(call);
    });
}

void CallParty::ofTransferCall(SipPhone *phone, QObject *context, std::function<void(std::optional<CallParty>)> done)
{
    if (!phone || phone->phoneRunAble() == -1)
        return;
    const QPointer<QObject> receiver(context);
    phone->postToEngine([phone, receiver, done = std::move(done)] {
        std::optional<CallParty> party;
        if (LinphoneCall *call = phone->callSlots().transfer())
            party = resolve(call);
        phone->postToGui(receiver, [done, party] { done(party); });
    });
}

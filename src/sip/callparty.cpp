#include "sip/callparty.h"

#include "sip/callerheader.h"
#include "sip/callinfo.h"
#include "sip/partytext.h"
#include "sip/remoteaddress.h"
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

} // namespace

CallParty CallParty::of(LinphoneCall *call, const CallerHeader *parsed)
{
    CallInfo *info = CallInfo::ensure(call);
    if (info->party)
        return *info->party;
    CallParty party;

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
        const CallerHeader caller = parsed ? *parsed : parseCallerHeader(params);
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

    info->shownNumber = party.number;
    if (!party.uniqueId.isEmpty())
        info->uniqueId = party.uniqueId;
    info->party = party;
    return party;
}

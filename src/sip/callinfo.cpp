#include "sip/callinfo.h"

#include <linphone/core.h>

CallInfo *CallInfo::of(LinphoneCall *call)
{
    return call ? static_cast<CallInfo *>(linphone_call_get_user_data(call)) : nullptr;
}

CallInfo *CallInfo::ensure(LinphoneCall *call)
{
    CallInfo *info = of(call);
    if (!info && call) {
        info = new CallInfo;
        linphone_call_set_user_data(call, info);
    }
    return info;
}

void CallInfo::release(LinphoneCall *call)
{
    if (CallInfo *info = of(call)) {
        linphone_call_set_user_data(call, nullptr);
        delete info;
    }
}

quint64 CallInfo::nextId()
{
    // Engine thread only (records are made there), so a plain counter suffices.
    static quint64 last = 0;
    return ++last;
}

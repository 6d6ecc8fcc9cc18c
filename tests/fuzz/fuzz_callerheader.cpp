// The PBX's "caller" header as any caller can send it: the header reader takes arbitrary bytes.
#include "fuzzsupport.h"

#include "sip/callerheader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::quietQtMessages();
    const QByteArray value(reinterpret_cast<const char *>(data), qsizetype(size));
    QString errorText;
    const CallerHeader header = parseCallerHeaderValue(value, &errorText);
    // An unreadable value gives six empty texts; a readable one always names the caller.
    if (!errorText.isEmpty() || value.isEmpty())
        FuzzSupport::require(header.name.isEmpty() && header.organization.isEmpty() && header.number.isEmpty()
                             && header.requests.isEmpty() && header.aiPhoneNumber.isEmpty()
                             && header.scenarioName.isEmpty());
    else
        FuzzSupport::require(!header.name.isEmpty());
    return 0;
}

// Links handed to the running program by any local process or web page (sip:, tel:, callto:,
// vantuai:): the link-command reader takes arbitrary bytes.
#include "fuzzsupport.h"

#include "app/linkcommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::quietQtMessages();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const LinkCommand command = LinkCommand::parse(text, QStringLiteral("0501234567"));
    if (command.kind == LinkCommand::None)
        FuzzSupport::require(command.number.isEmpty() && command.displayName.isEmpty());
    // A call link without an outbound number of its own sends the last used one.
    if (command.kind == LinkCommand::Call)
        FuzzSupport::require(!command.calloutNumber.isEmpty());
    // clean() only removes characters from what decode() gives.
    FuzzSupport::require(LinkCommand::clean(text).size() <= LinkCommand::decode(text).size());
    return 0;
}

// Answers of the account server as the program reads them: the body as a JSON object, `success`,
// the `data` object and the directory and history entries in it. Any body a server (or whoever
// answers in its place) sends goes through these readers.
#include "fuzzsupport.h"

#include "api/callhistoryentry.h"
#include "api/directoryentry.h"
#include "api/jsontext.h"
#include "api/settingdata.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::quietQtMessages();
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonObject answer = SettingData::parseJsonObject(body);
    const bool strict = SettingData::answerSucceeded(answer, true);
    const bool loose = SettingData::answerSucceeded(answer, false);
    FuzzSupport::require(!strict || loose);
    for (auto it = answer.begin(); it != answer.end(); ++it)
        JsonText::of(it.value());

    const QJsonObject payload = answer.value(QStringLiteral("data")).toObject();
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        JsonText::of(it.value());
        const QJsonArray items = it.value().toArray();
        for (const QJsonValue &item : items) {
            JsonText::of(item);
            if (!item.isObject())
                continue;
            const DirectoryEntry entry = DirectoryEntry::fromJson(item.toObject());
            const CallHistoryEntry call = CallHistoryEntry::fromJson(item.toObject());
            // The date and time columns are both there or both missing.
            FuzzSupport::require(call.date.isEmpty() == call.time.isEmpty());
            (void)entry;
        }
    }
    return 0;
}

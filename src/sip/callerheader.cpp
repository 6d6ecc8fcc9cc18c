#include "sip/callerheader.h"

#include "app/logger.h"
#include "sip/sipphonetexts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <linphone/core.h>

namespace {
QString member(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}
} // namespace

const char *CallerHeader::headerName()
{
    return "caller";
}

CallerHeader parseCallerHeaderValue(const QByteArray &value, QString *errorText)
{
    if (errorText)
        errorText->clear();
    CallerHeader header;
    if (value.isEmpty())
        return header;

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(value, &error);
    if (error.error != QJsonParseError::NoError) {
        if (errorText)
            *errorText = error.errorString();
        return header;
    }
    const QJsonObject object = document.object(); // an array or scalar has no members
    header.name = member(object, "name");
    if (header.name.isEmpty())
        header.name = SipPhoneTexts::unknownCaller;
    header.organization = member(object, "organization");
    header.number = member(object, "number");
    header.requests = member(object, "requests");
    header.aiPhoneNumber = member(object, "aiPhoneNumber");
    header.scenarioName = member(object, "scenarioName");
    return header;
}

CallerHeader parseCallerHeader(const LinphoneCallParams *remoteParams)
{
    if (!remoteParams)
        return {};
    const char *raw = linphone_call_params_get_custom_header(remoteParams, CallerHeader::headerName());
    QString errorText;
    const CallerHeader header = parseCallerHeaderValue(QByteArray(raw), &errorText);
    if (!errorText.isEmpty())
        writeLog(SipPhoneTexts::callerJsonError.arg(errorText), 2);
    return header;
}

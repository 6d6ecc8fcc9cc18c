#include "sip/callerheader.h"

#include "base/logger.h"
#include "sip/sipphonetexts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <linphone/core.h>

namespace {
// The member as text; a member of another type counts as missing and is noted in `ignored`.
QString member(const QJsonObject &object, const char *key, QStringList *ignored)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (ignored && !value.isUndefined())
        ignored->append(SipPhoneTexts::callerMemberNotText.arg(QLatin1String(key)));
    return QString();
}
} // namespace

const char *CallerHeader::headerName()
{
    return "caller";
}

CallerHeader parseCallerHeaderValue(const QByteArray &value, QString *errorText, QStringList *ignored)
{
    if (errorText)
        errorText->clear();
    if (ignored)
        ignored->clear();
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
    if (ignored && !document.isObject())
        ignored->append(SipPhoneTexts::callerNotObject);
    const QJsonObject object = document.object(); // an array or scalar has no members
    header.name = member(object, "name", ignored);
    if (header.name.isEmpty())
        header.name = SipPhoneTexts::unknownCaller;
    header.organization = member(object, "organization", ignored);
    header.number = member(object, "number", ignored);
    header.requests = member(object, "requests", ignored);
    header.aiPhoneNumber = member(object, "aiPhoneNumber", ignored);
    header.scenarioName = member(object, "scenarioName", ignored);
    return header;
}

CallerHeader parseCallerHeader(const LinphoneCallParams *remoteParams)
{
    if (!remoteParams)
        return {};
    const char *raw = linphone_call_params_get_custom_header(remoteParams, CallerHeader::headerName());
    QString errorText;
    QStringList ignored;
    const CallerHeader header = parseCallerHeaderValue(QByteArray(raw), &errorText, &ignored);
    if (!errorText.isEmpty())
        writeLog(SipPhoneTexts::callerJsonError.arg(errorText), 2);
    for (const QString &line : std::as_const(ignored))
        writeLog(line, 2);
    return header;
}

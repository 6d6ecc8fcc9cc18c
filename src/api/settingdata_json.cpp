// SettingData: reading the account server's answer texts. Pure functions of their arguments, callable
// on any thread; kept apart from the request code so that the fuzzing targets (tests/fuzz) take in
// these readers without the network and settings parts.
#include "api/settingdata.h"

#include <QDebug>
#include <QJsonDocument>

QJsonObject SettingData::parseJsonObject(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "Invalid JSON...\n" + QString::fromUtf8(text);
        return QJsonObject();
    }
    if (!document.isObject()) {
        qDebug().noquote() << "Document is not an object" + QString::fromUtf8(text);
        return QJsonObject();
    }
    return document.object();
}

// `success` is the JSON value true, or (unless only a boolean counts) the text "true".
bool SettingData::answerSucceeded(const QJsonObject &answer, bool booleanOnly)
{
    const QJsonValue value = answer.value(QStringLiteral("success"));
    if (value.isBool())
        return value.toBool();
    return !booleanOnly && value.isString() && value.toString() == QLatin1String("true");
}

#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading answer members "as text": strings as they are, numbers and booleans in their text form
// (an id 12 reads "12", a port 5060 reads "5060"), null, missing, arrays and objects as "".
namespace JsonText {
QString of(const QJsonValue &value);
inline QString of(const QJsonObject &object, const QString &key) { return of(object.value(key)); }
} // namespace JsonText

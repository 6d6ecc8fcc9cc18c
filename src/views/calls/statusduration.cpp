/*
 * Turns a picker duration label into minutes as decimal text: the first run of digits, scaled by
 * the first unit found.
 */
#include "views/calls/statusduration.h"

#include <QRegularExpression>

namespace StatusDuration {

QString durationToMinutes(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = number.match(text);
    const qint64 n = match.hasMatch() ? match.captured().toLongLong() : 0;
    qint64 minutes = 0;
    // Units are tested in this order, so "8時間" gives 8 × 60 = "480"; digits with no known unit
    // give "0".
    if (text.contains(QStringLiteral("分")))
        minutes = n;
    else if (text.contains(QStringLiteral("時間")))
        minutes = n * 60;
    else if (text.contains(QStringLiteral("日")))
        minutes = n * 1440;
    return QString::number(minutes);
}

} // namespace StatusDuration

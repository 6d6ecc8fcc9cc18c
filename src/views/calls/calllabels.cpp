#include "views/calls/calllabels.h"

namespace {
// The PBX marks its internal extensions so.
const QString kInternalMark = QStringLiteral("internal");
} // namespace

CallLabels CallLabels::of(const QString &number, const QString &name, const QString &organization)
{
    if (!number.isEmpty() && number.contains(kInternalMark))
        return {name, organization, QString()};
    if (!number.isEmpty() && organization.isEmpty() && name.isEmpty())
        return {number, QString(), QString()};
    if (!organization.isEmpty())
        return {name, organization, number};
    return {name, number, QString()};
}

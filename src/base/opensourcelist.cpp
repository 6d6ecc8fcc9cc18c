/*
 * Gives indexed access to the generated component records and maps a shared-library name to the
 * first component whose comma-separated library patterns match it.
 */
#include "base/opensourcelist.h"

#include <iterator>

namespace {
bool claims(const QString &pattern, const QString &soname)
{
    // A trailing '*' makes a prefix match, so "libssl.so*" claims "libssl.so.3"; without one the
    // names must be equal.
    if (pattern.endsWith(QLatin1Char('*')))
        return soname.startsWith(QStringView(pattern).chopped(1));
    return soname == pattern;
}
} // namespace

int OpenSourceList::count()
{
    return int(std::size(OpenSourceComponents::kAll));
}

const OpenSourceComponents::Component &OpenSourceList::at(int index)
{
    return OpenSourceComponents::kAll[index];
}

int OpenSourceList::componentOf(const QString &soname)
{
    for (int i = 0; i < count(); ++i) {
        // The patterns are split anew on every call, and blanks around the commas are trimmed
        // before matching.
        const QStringList patterns = QString::fromUtf8(at(i).libraries).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &pattern : patterns)
            if (claims(pattern.trimmed(), soname))
                return i;
    }
    return -1;
}

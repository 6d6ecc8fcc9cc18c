/*
 * On first use, builds the list of katakana rows and an array that maps each member's code unit to
 * its row heading, so headingOf is one array read.
 */
#include "views/common/kanatable.h"

#include <array>

namespace {
// The katakana block U+30A0..U+30FF, indexed from its start: the heading of each member, or 0.
constexpr char16_t kBlockStart = 0x30A0;
constexpr int kBlockSize = 0x60;

struct Table {
    QList<KanaTable::Row> rows;
    std::array<char16_t, kBlockSize> headings{};

    Table()
    {
        const char16_t *const lines[] = {
            u"アアイウエオ",
            u"カカキクケコガギグゲゴ",
            u"ササシスセソザジズゼゾ",
            u"タタチツテトダヂヅデド",
            u"ナナニヌネノ",
            u"ハハヒフヘホバビブベボパピプペポ",
            u"ママミムメモ",
            u"ヤヤユヨ",
            u"ララリルレロ",
            u"ワワヲン",
        };
        for (const char16_t *line : lines) {
            const QString text = QString::fromUtf16(line);
            // The first character of a line is the heading and the rest are its members; the
            // heading is repeated among the members, so it also maps to itself.
            const KanaTable::Row row{text.at(0), text.mid(1)};
            for (const QChar member : row.members)
                headings[member.unicode() - kBlockStart] = row.heading.unicode();
            rows.append(row);
        }
    }
};

const Table &table()
{
    static const Table instance; // thread-safe first initialisation
    return instance;
}
} // namespace

const QList<KanaTable::Row> &KanaTable::rows()
{
    return table().rows;
}

QChar KanaTable::headingOf(QChar c)
{
    const int offset = int(c.unicode()) - int(kBlockStart);
    // Outside the block, c is returned unchanged; this check also keeps the array index in range.
    if (offset < 0 || offset >= kBlockSize)
        return c;
    const char16_t heading = table().headings[size_t(offset)];
    // A zero entry means no row holds c.
    return heading ? QChar(heading) : c;
}

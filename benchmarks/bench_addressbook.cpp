// Prints what one keystroke in the address book's search field costs on the GUI thread: the plain
// refill (every row built, added one by one, then sorted with the collator) beside the prepared one
// (AddressBook: rows, search text and order made once per load; a keystroke filters the sorted list
// and resets the model, which highlights the names the view asks for), on the stand-in's generated company of 10 000 and 100 000 entries. Each
// keystroke also checks that both give the same rows in the same order. Not a test: nothing here
// fails on a time.
#include "naiverefill.h"

#include "views/common/addressbook.h"
#include "views/common/addresslistmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {
// The stand-in's company of that size, as its getDirectories pages would hand it out.
DirectoryEntryList standinDirectory(int size)
{
    QProcess standin;
    standin.start(QStringLiteral("python3"), {QStringLiteral(VANTUAI_SOURCE_DIR "/tools/standin/standin.py"),
                                              QStringLiteral("--print-directory"), QStringLiteral("--directory-size"),
                                              QString::number(size)});
    if (!standin.waitForFinished(300000) || standin.exitCode() != 0)
        return {};
    DirectoryEntryList entries;
    for (const QJsonValue &item : QJsonDocument::fromJson(standin.readAllStandardOutput()).array())
        entries.append(DirectoryEntry::fromJson(item.toObject()));
    return entries;
}

double medianMs(QList<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.at(ns.size() / 2) / 1e6;
}

bool sameRows(const AddressListModel &a, const AddressListModel &b)
{
    if (a.rowCount() != b.rowCount())
        return false;
    for (int i = 0; i < a.rowCount(); ++i) {
        const AddressRow &x = *a.rowAt(i);
        const AddressRow &y = *b.rowAt(i);
        if (x.sec != y.sec || a.nameAt(i) != b.nameAt(i) || x.nameKana != y.nameKana || x.nameKana2 != y.nameKana2
            || x.depart != y.depart || x.id != y.id || x.isStaff != y.isStaff)
            return false;
    }
    return true;
}

struct Keystroke {
    const char *category;
    const char *search;
};

// Typing and deleting in the field, with and without a category.
const Keystroke kKeystrokes[] = {
    {"", "や"},   {"", "やま"}, {"", "やまだ"}, {"", "やま"},   {"", "や"},       {"", ""},
    {"", "営"},   {"", "営業"}, {"", "S"},      {"", "田"},     {"社内", ""},     {"社内", "田"},
    {"営業部第二課", ""},
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool allSame = true;
    for (const int size : {10000, 100000}) {
        const DirectoryEntryList entries = standinDirectory(size);
        if (entries.size() != size) {
            std::fprintf(stderr, "the stand-in did not print %d entries\n", size);
            return 1;
        }
        QElapsedTimer timer;
        AddressBook book;
        QList<qint64> loads;
        for (int i = 0; i < 3; ++i) {
            timer.start();
            book.load(entries);
            loads << timer.nsecsElapsed();
        }
        std::printf("\n%d entries: prepare once per load (rows, collation keys, order, search text) median %.1f ms\n",
                    size, medianMs(loads));
        std::printf("%-26s %7s %14s %14s %12s %6s\n", "keystroke (category|text)", "rows", "plain ms", "prepared ms",
                    "prep. max", "same");

        const int plainRuns = size > 20000 ? 3 : 7;
        const int preparedRuns = 21;
        AddressListModel plain;
        AddressListModel prepared;
        for (const Keystroke &key : kKeystrokes) {
            const QString category = QString::fromUtf8(key.category);
            const QString search = QString::fromUtf8(key.search);
            QList<qint64> plainTimes;
            for (int i = 0; i < plainRuns; ++i) {
                timer.start();
                NaiveRefill::refill(plain, entries, category, search, false);
                plainTimes << timer.nsecsElapsed();
            }
            QList<qint64> preparedTimes;
            for (int i = 0; i < preparedRuns; ++i) {
                timer.start();
                prepared.setRows(book.rows(category, search), search, false);
                // The names a list of 480 pixels shows, with their highlight.
                for (int row = 0; row < qMin(prepared.rowCount(), 12); ++row)
                    (void)prepared.nameAt(row);
                preparedTimes << timer.nsecsElapsed();
            }
            const bool same = sameRows(plain, prepared);
            allSame = allSame && same;
            const QString label = (category.isEmpty() ? QString() : category + QLatin1Char('|')) +
                                  (search.isEmpty() ? QStringLiteral("(empty)") : search);
            std::printf("%-26s %7d %14.2f %14.2f %12.2f %6s\n", qPrintable(label), prepared.rowCount(),
                        medianMs(plainTimes), medianMs(preparedTimes),
                        *std::max_element(preparedTimes.cbegin(), preparedTimes.cend()) / 1e6, same ? "yes" : "NO");
        }
    }
    std::printf("\nsame rows in the same order for every keystroke: %s\n", allSame ? "yes" : "NO");
    return allSame ? 0 : 2;
}

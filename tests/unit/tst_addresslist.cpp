/*
 * Tests the directory lists by building DirectoryEntry values with entry() and filling an
 * AddressListModel through either NaiveRefill or an AddressBook. Each test then reads back every
 * row's section heading and shown name. Most row tests run both paths and expect identical
 * results, so a change to either refill or to AddressRules shows up as a mismatch. The last test
 * compares every field of every row for a large random directory, across categories, searches and
 * both highlight themes.
 */
#include "naiverefill.h"

#include "views/common/addressbook.h"
#include "views/common/addresslistmodel.h"
#include "views/common/addressrules.h"
#include "views/common/kanatable.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

// The pieces of the directory lists: the kana table, the row rules (heading, search, category,
// highlight), the list model, and the prepared directory whose refill must give the same rows in the
// same order as the plain refill (every row built, then sorted).
namespace {
// Staff entries get the category "staffs" and contacts get "contacts". Every entry has the same
// status and one phone number made of "1" plus the id padded to three digits, so id 4 gives
// "1004".
DirectoryEntry entry(int id, const QString &family, const QString &familyKana, const QString &given,
                     const QString &givenKana, const QString &sublabel, bool staff)
{
    DirectoryEntry e;
    e.id = id;
    e.familyName = family;
    e.familyNameKana = familyKana;
    e.givenName = given;
    e.givenNameKana = givenKana;
    e.sublabel = sublabel;
    e.category = staff ? QStringLiteral("staffs") : QStringLiteral("contacts");
    e.status = QStringLiteral("会議中");
    e.phoneNumbers = {QStringLiteral("1%1").arg(id, 3, 10, QLatin1Char('0'))};
    return e;
}

// A small company in server order; staff and contacts share ids.
DirectoryEntryList company()
{
    return {
        entry(1, "山田", "ヤマダ", "花子", "ハナコ", "営業企画部", true),
        entry(2, "山田", "ヤマダ", "太郎", "タロウ", "営業部", true),
        entry(3, "smith", "スミス", "John", "ジョン", "開発部(東京)", true),
        entry(4, "後藤", "ゴトウ", "健", "ケン", "総務部", true),
        entry(1, "yamada", "ヤマダ", "ken", "ケン", "株式会社青空商事", false),
        entry(2, "蒲生", "ガモウ", "一郎", "イチロウ", "山川物産株式会社", false),
        entry(3, "相沢", "アイザワ", "愛", "アイ", "営業代行株式会社", false),
        entry(4, "A&B", "エービー", "<b>", "", "Acme Japan株式会社", false),
    };
}

// Parallel lists with one item per row: the section heading and the name as the model shows it.
struct Shown {
    QStringList sections;
    QStringList names;
};

Shown shown(const AddressListModel &model)
{
    Shown s;
    for (int i = 0; i < model.rowCount(); ++i) {
        s.sections << model.rowAt(i)->sec;
        s.names << model.nameAt(i);
    }
    return s;
}

// Fills the model by one of the two refills: the plain one, or the prepared one.
void refill(AddressListModel &model, bool prepared, const DirectoryEntryList &entries, const QString &category,
            const QString &search, bool dark)
{
    // The plain path goes through NaiveRefill. The prepared path loads a fresh AddressBook and
    // hands its rows to setRows with the same search and theme.
    if (!prepared) {
        NaiveRefill::refill(model, entries, category, search, dark);
        return;
    }
    AddressBook book;
    book.load(entries);
    model.setRows(book.rows(category, search), search, dark);
}

Shown refilled(bool prepared, const DirectoryEntryList &entries, const QString &category, const QString &search, bool dark)
{
    AddressListModel model;
    refill(model, prepared, entries, category, search, dark);
    return shown(model);
}

// Joins all row fields with |, so one comparison checks the heading, shown name, both readings,
// department, id and kind. The first arg() fills %1 to %5, and the next two fill %6 and %7.
QString describe(const AddressListModel &model, int i)
{
    const AddressRow &row = *model.rowAt(i);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(row.sec, model.nameAt(i), row.nameKana, row.nameKana2, row.depart)
        .arg(row.id)
        .arg(row.isStaff);
}
} // namespace

class TstAddressList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Voiced and semi-voiced kana fall under their base row, and ン falls under ワ. Small kana, ヴ,
    // the long-vowel mark, hiragana and kanji are outside the table and head themselves.
    void kanaTable_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("heading");
        QTest::newRow("row heading itself") << "ア" << "ア";
        QTest::newRow("voiced") << "ガ" << "カ";
        QTest::newRow("voiced ザ") << "ゾ" << "サ";
        QTest::newRow("semi-voiced") << "ポ" << "ハ";
        QTest::newRow("ン") << "ン" << "ワ";
        QTest::newRow("small kana") << "ャ" << "ャ";
        QTest::newRow("small tsu") << "ッ" << "ッ";
        QTest::newRow("vu") << "ヴ" << "ヴ";
        QTest::newRow("long vowel mark") << "ー" << "ー";
        QTest::newRow("hiragana") << "や" << "や";
        QTest::newRow("kanji") << "山" << "山";
    }
    void kanaTable()
    {
        QFETCH(QString, character);
        QFETCH(QString, heading);
        QCOMPARE(QString(KanaTable::headingOf(character.at(0))), heading);
    }

    // Each member may appear in one row only and must map back to that row's heading; the headings
    // joined in table order spell out the ten rows.
    void kanaTableRows()
    {
        const QList<KanaTable::Row> &rows = KanaTable::rows();
        QString headings;
        QSet<QChar> members;
        for (const KanaTable::Row &row : rows) {
            headings += row.heading;
            for (const QChar member : row.members) {
                QVERIFY(!members.contains(member));
                members.insert(member);
                QCOMPARE(KanaTable::headingOf(member), row.heading);
            }
        }
        QCOMPARE(headings, QStringLiteral("アカサタナハマヤラワ"));
        // 5 + 10 + 10 + 10 + 5 + 15 + 5 + 3 + 5 + 3 members.
        QCOMPARE(members.size(), 71);
    }

    // An ASCII first letter wins and is upper-cased. Otherwise the heading comes from the first
    // kana of the family reading, and an empty reading gives an empty heading even for a kanji
    // name.
    void sectionHeading_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("kana");
        QTest::addColumn<QString>("heading");
        QTest::newRow("kanji name, kana row") << "山田" << "ヤマダ" << "ヤ";
        QTest::newRow("voiced reading") << "蒲生" << "ガモウ" << "カ";
        QTest::newRow("ASCII name upper-cased") << "smith" << "スミス" << "S";
        QTest::newRow("ASCII wins over the reading") << "Garcia" << "ガルシア" << "G";
        QTest::newRow("digit") << "3M" << "スリーエム" << "3";
        QTest::newRow("small kana first") << "ァ" << "ァイ" << "ァ";
        QTest::newRow("no reading") << "山田" << "" << "";
        QTest::newRow("nothing") << "" << "" << "";
        QTest::newRow("only the first character counts") << "Müller" << "ミュラー" << "M";
        QTest::newRow("non-ASCII first letter takes the reading") << "Émile" << "エミール" << "ア";
    }
    void sectionHeading()
    {
        QFETCH(QString, family);
        QFETCH(QString, kana);
        QFETCH(QString, heading);
        QCOMPARE(AddressRules::sectionHeading(entry(1, family, kana, "", "", "", true)), heading);
    }

    // ASCII headings first, then the kana rows; equal first readings ordered by the second.
    void rowsSectionsAndOrder_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("plain refill") << false;
        QTest::newRow("prepared refill") << true;
    }
    void rowsSectionsAndOrder()
    {
        QFETCH(bool, prepared);
        const Shown s = refilled(prepared, company(), QString(), QString(), false);
        // A shown name is the family name plus the given name with markup escaped, so A&B with
        // given name <b> becomes A&amp;B&lt;b&gt;. 蒲生 (ガモウ) and 後藤 (ゴトウ) share カ, and the two 山田
        // rows share ヤ, ordered by the given readings タロウ before ハナコ.
        QCOMPARE(s.names, QStringList({"A&amp;B&lt;b&gt;", "smithJohn", "yamadaken", "相沢愛", "蒲生一郎", "後藤健",
                                       "山田太郎", "山田花子"}));
        QCOMPARE(s.sections, QStringList({"A", "S", "Y", "ア", "カ", "カ", "ヤ", "ヤ"}));
    }

    // Matching ignores case and kana script and also looks in the department. The highlight,
    // however, marks only the first exact-case match inside the name: 蒲生一郎 matches 山 through
    // 山川物産株式会社 and stays plain, and smith matches ( only through 開発部(東京).
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("hiragana finds the katakana reading")
            << "やまだ" << false << QStringList{"yamadaken", "山田太郎", "山田花子"};
        QTest::newRow("department contains the text")
            << "営業" << false << QStringList{"相沢愛", "山田太郎", "山田花子"};
        QTest::newRow("case ignored, no highlight for another case") << "Yama" << false << QStringList{"yamadaken"};
        QTest::newRow("a bracket in the department only: no highlight") << "(" << false << QStringList{"smithJohn"};
        QTest::newRow("highlight light, only in names")
            << "山" << false
            << QStringList{"蒲生一郎", "<font color=\"#5A52CD\">山</font>田太郎",
                                                        "<font color=\"#5A52CD\">山</font>田花子"};
        QTest::newRow("highlight dark, first match only")
            << "田" << true
            << QStringList{"山<font color=\"#7452FF\">田</font>太郎", "山<font color=\"#7452FF\">田</font>花子"};
        QTest::newRow("highlight of markup characters stays text")
            << "A&" << false << QStringList{"<font color=\"#5A52CD\">A&amp;</font>B&lt;b&gt;"};
        QTest::newRow("given reading in hiragana") << "けん" << false << QStringList{"yamadaken", "後藤健"};
        QTest::newRow("no match") << "佐藤" << false << QStringList{};
    }
    // Each row must give the same names through both refills.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, dark);
        QFETCH(QStringList, names);
        for (const bool prepared : {false, true})
            QCOMPARE(refilled(prepared, company(), QString(), text, dark).names, names);
    }

    // The highlight marks the typed text itself, with its case: characters that would mean something
    // in a pattern mark only themselves, in the list as in the function.
    void highlightTakesTextLiterally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString on = QStringLiteral("<font color=\"#5A52CD\">");
        const QString off = QStringLiteral("</font>");
        QTest::newRow("dot") << "Dr.山田" << "." << "Dr" + on + "." + off + "山田";
        QTest::newRow("opening bracket") << "佐藤(営業)" << "(" << "佐藤" + on + "(" + off + "営業)";
        QTest::newRow("closing bracket") << "佐藤(営業)" << ")" << "佐藤(営業" + on + ")" + off;
        QTest::newRow("star") << "A*B" << "*" << "A" + on + "*" + off + "B";
        QTest::newRow("plus after a letter") << "C++ 開発" << "C+" << on + "C+" + off + "+ 開発";
        QTest::newRow("square bracket") << "[仮]鈴木" << "[仮]" << on + "[仮]" + off + "鈴木";
        QTest::newRow("backslash class") << "R2\\d" << "\\d" << "R2" + on + "\\d" + off;
        QTest::newRow("other case stays plain") << "yamada" << "Yama" << "yamada";
        QTest::newRow("markup characters stay text") << "A&B" << "&" << "A" + on + "&amp;" + off + "B";
    }
    void highlightTakesTextLiterally()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(AddressRules::highlighted(name, text, false), shown);
        // The name is used as the family name with reading ア, so the list shows exactly that name,
        // and its highlight can be compared with the function's output.
        DirectoryEntry e = entry(1, name, "ア", "", "", "", true);
        for (const bool prepared : {false, true})
            QCOMPARE(refilled(prepared, {e}, QString(), text, false).names, QStringList{shown});
    }

    // Contacts sort as A&B (4), yamada (1), 相沢 (3), 蒲生 (2), and staff as smith (3), 後藤 (4), 山田太郎
    // (2), 山田花子 (1). A department category matches whole department names only, so 営業企画部 is left
    // out of 営業部.
    void category_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<bool>("staff");
        QTest::newRow("outside contacts") << "社外" << QList<int>{4, 1, 3, 2} << false;
        QTest::newRow("staff") << "社内" << QList<int>{3, 4, 2, 1} << true;
        QTest::newRow("department exactly, not a longer one") << "営業部" << QList<int>{2} << true;
        QTest::newRow("unknown department") << "人事部" << QList<int>{} << true;
    }
    void category()
    {
        QFETCH(QString, category);
        QFETCH(QList<int>, ids);
        QFETCH(bool, staff);
        for (const bool prepared : {false, true}) {
            AddressListModel model;
            refill(model, prepared, company(), category, QString(), false);
            QList<int> got;
            for (int i = 0; i < model.rowCount(); ++i) {
                got << model.rowAt(i)->id;
                // Every row kept by these categories must be of the expected kind.
                QCOMPARE(model.rowAt(i)->isStaff, staff);
            }
            QCOMPARE(got, ids);
        }
        // An empty category and 全て both keep all eight entries.
        for (const QString &all : {QString(), QStringLiteral("全て")})
            QCOMPARE(refilled(true, company(), all, QString(), false).names.size(), company().size());
    }

    void modelOperations()
    {
        AddressListModel model;
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Clearing an empty model emits no rowsRemoved.
        model.clearRows();
        QCOMPARE(removed.size(), 0);
        // Rows are added in server order without sorting, and each one emits its own rowsInserted.
        for (const DirectoryEntry &e : company())
            model.addRow(AddressRules::rowFor(e, AddressRules::shownName(e), false));
        QCOMPARE(inserted.size(), company().size());

        const QHash<int, QByteArray> roles = model.roleNames();
        const QList<QByteArray> names{"sec", "name", "name_kana", "name_kana2", "depart", "Id", "status",
                                      "phonenumber", "isStaff"};
        // Roles start at 257, one past Qt::UserRole, in this fixed order; the names are the keys
        // that views use.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(roles.value(257 + i), names.at(i));

        // Ids overlap between staff and contacts: the kind tells them apart.
        QCOMPARE(model.findRow(1, true), 0);
        // Staff and contact both have id 1, at rows 0 and 4 in server order; an unknown id gives
        // -1.
        QCOMPARE(model.findRow(1, false), 4);
        QCOMPARE(model.findRow(9, true), -1);
        const QModelIndex contact = model.index(4);
        QCOMPARE(model.data(contact, AddressListModel::IdRole).toInt(), 1);
        QCOMPARE(model.data(contact, AddressListModel::IsStaffRole).toBool(), false);
        QCOMPARE(model.data(contact, AddressListModel::DepartRole).toString(), QStringLiteral("株式会社青空商事"));
        // The address book shows neither status nor numbers.
        QCOMPARE(model.data(contact, AddressListModel::StatusRole).toString(), QString());
        // Status and numbers come back empty for these rows, even though entry() sets both.
        QCOMPARE(model.data(contact, AddressListModel::PhoneNumberRole).toStringList(), QStringList());

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Sorting resets the model once, and the contact yamada (id 1) moves to row 2, behind the
        // A and S rows.
        model.sortRows();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.findRow(1, false), 2);
        model.clearRows();
        // Clearing a filled model emits a single rowsRemoved covering all rows.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    // The transfer picker's rows carry the status and the numbers.
    void statusAndNumbersOnRequest()
    {
        // An AddressBook built with true keeps status and numbers in its rows. The search 後藤
        // leaves one row, whose number comes from entry() with id 4.
        AddressBook picker(true);
        picker.load(company());
        const AddressRowPtr first = picker.rows(QString(), QStringLiteral("後藤")).value(0);
        QVERIFY(first);
        QCOMPARE(first->status, QStringLiteral("会議中"));
        QCOMPARE(first->phoneNumbers, QStringList{"1004"});
    }

    // A directory of awkward entries: readings that differ only in punctuation, in hiragana, starting
    // with small kana or the long-vowel mark, empty; equal readings under different names; ASCII names
    // in both cases; markup characters; duplicates across staff and contacts. Every search and category
    // gives the same rows in the same order both ways.
    void preparedRefillEqualsPlainRefill_data()
    {
        QTest::addColumn<QString>("search");
        // The searches cover kana in both scripts, both cases, pattern characters, markup, letters
        // with unusual case mappings such as ß and ǅ, and a text with no match.
        for (const char *text : {"", "や", "ヤマ", "yama", "S", "s", "営業", "(", "山", ".", "a*", "ー", "ダ", "・",
                                 "<", "&amp", "ß", "ǅ", "部第", "zz"})
            QTest::newRow(text[0] ? text : "empty") << QString::fromUtf8(text);
    }
    void preparedRefillEqualsPlainRefill()
    {
        QFETCH(QString, search);
        const QStringList families{"山田", "山田", "Yamada", "yamada", "佐藤", "<i>", "A&B", "ß", "後藤", "", "ǆ"};
        const QStringList familyKana{"ヤマダ", "ヤマ・ダ", "やまだ", "ァイ", "ーア", "", "サトウ", "ガモウ", "ヴォ", "ヤマダ"};
        const QStringList givens{"太郎", "花子", "John", "", "(仮)", "一郎"};
        const QStringList givenKana{"タロウ", "ハナコ", "タロウ", "", "ジョン", "タ・ロウ"};
        const QStringList departments{"営業部", "営業部第一課", "開発部(東京)", "", "総務部"};
        // A fixed seed makes the 1500 entries the same on every run, and ids below 400 force many
        // repeated ids across staff and contacts.
        QRandomGenerator random(20240305);
        DirectoryEntryList entries;
        for (int i = 0; i < 1500; ++i) {
            entries << entry(int(random.bounded(400)), families.at(random.bounded(int(families.size()))),
                             familyKana.at(random.bounded(int(familyKana.size()))), givens.at(random.bounded(int(givens.size()))),
                             givenKana.at(random.bounded(int(givenKana.size()))),
                             departments.at(random.bounded(int(departments.size()))), random.bounded(2) == 0);
        }
        // The book is loaded once and queried for every category and theme, while both models are
        // refilled in place, so each refill must replace all earlier rows.
        AddressBook book;
        book.load(entries);
        AddressListModel plain;
        AddressListModel prepared;
        for (const QString &category : {QString(), QStringLiteral("社外"), QStringLiteral("社内"), QStringLiteral("営業部")}) {
            for (const bool dark : {false, true}) {
                NaiveRefill::refill(plain, entries, category, search, dark);
                prepared.setRows(book.rows(category, search), search, dark);
                QCOMPARE(prepared.rowCount(), plain.rowCount());
                for (int i = 0; i < plain.rowCount(); ++i)
                    QCOMPARE(describe(prepared, i), describe(plain, i));
            }
        }
    }
};

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TstAddressList)
#include "tst_addresslist.moc"

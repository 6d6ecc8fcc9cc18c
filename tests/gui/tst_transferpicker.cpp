// The transfer target picker with its real document, offscreen, over a directory as a finished load
// leaves it: the department box (全部署, 社外, 社内, departments; one named inside an
// earlier row gets none), the search with the dial icon for typed numbers, the chooser for several
// numbers and the panel for one, titles fitted to the width, the failure area; screenshots of the list,
// the chooser and the panel in both schemes.
#include "quickitems.h"
#include "screenshots.h"

#include "api/settingdata.h"
#include "platform/themesource.h"
#include "session/directory.h"
#include "views/calls/transfereaddressview.h"
#include "views/common/addresslistmodel.h"
#include "views/common/emptyerrorview.h"
#include "views/common/stringlistmodel.h"
#include "views/main/addressview.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// An entry as the server sends it.
DirectoryEntry entry(const char *json)
{
    return DirectoryEntry::fromJson(QJsonDocument::fromJson(json).object());
}

const QString kLongName = QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末");

DirectoryEntryList company()
{
    return {
        entry(R"({"id":1,"family_name":"山田","family_name_kana":"ヤマダ","given_name":"太郎","given_name_kana":"タロウ",
                  "phone_numbers":["1011"],"sublabel":"営業部","status":"会議中","category":"staffs"})"),
        entry(R"({"id":2,"family_name":"佐藤","family_name_kana":"サトウ","given_name":"花子","given_name_kana":"ハナコ",
                  "phone_numbers":["1012","09011112222","0312345678"],"sublabel":"営業企画部","category":"staffs"})"),
        // "営業" lies inside "営業部": no row of its own.
        entry(R"({"id":3,"family_name":"鈴木","family_name_kana":"スズキ","given_name":"一郎","given_name_kana":"イチロウ",
                  "phone_numbers":["1013"],"sublabel":"営業","category":"staffs"})"),
        entry(R"({"id":1,"family_name":"高橋","family_name_kana":"タカハシ","given_name":"健太","given_name_kana":"ケンタ",
                  "phone_numbers":["0311112222"],"sublabel":"株式会社青空商事","category":"contacts"})"),
        entry(R"({"id":5,"family_name":"田中","family_name_kana":"タナカ","given_name":"美咲","given_name_kana":"ミサキ",
                  "phone_numbers":[],"sublabel":"総務部","category":"staffs"})"),
        entry(R"({"id":6,"family_name":"寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末",
                  "family_name_kana":"ジュゲム","given_name":"太郎","given_name_kana":"タロウ",
                  "phone_numbers":["1016"],"sublabel":"総務部","category":"staffs"})"),
    };
}
} // namespace

class TestTransferPicker : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SettingData> m_settings;
    std::unique_ptr<Directory> m_directory;
    std::unique_ptr<TransfereAddressView> m_picker;

    QObject *root() const { return m_picker->rootObject(); }
    QVariant prop(const char *name) const { return root()->property(name); }
    QStringList shownNames() const
    {
        QStringList names;
        for (int i = 0; i < m_picker->contacts()->rowCount(); ++i)
            names << m_picker->contacts()->rowAt(i)->plainName;
        return names;
    }
    int rowOf(const QString &plainName) const
    {
        for (int i = 0; i < m_picker->contacts()->rowCount(); ++i) {
            if (m_picker->contacts()->rowAt(i)->plainName == plainName)
                return i;
        }
        return -1;
    }
    void type(const QString &text)
    {
        QuickItems::find(m_picker.get(), QStringLiteral("searchText"))->setProperty("text", text);
    }
    bool clickRow(const QString &plainName)
    {
        const int row = rowOf(plainName);
        if (row < 0)
            return false;
        QMetaObject::invokeMethod(QuickItems::find(m_picker.get(), QStringLiteral("listView")), "positionViewAtIndex",
                                  Q_ARG(int, row), Q_ARG(int, 0));
        QTest::qWait(50);
        return QuickItems::click(m_picker.get(), QStringLiteral("contactRow%1").arg(row));
    }
    // A click at the centre of the shown item `name` inside the sheet `sheet` (both sheets have close
    // buttons).
    bool clickIn(const QString &sheet, const QString &name)
    {
        QQuickItem *parent = QuickItems::find(m_picker.get(), sheet);
        if (!parent)
            return false;
        for (QQuickItem *item : parent->findChildren<QQuickItem *>(name)) {
            if (!item->isVisible())
                continue;
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(m_picker.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
            return true;
        }
        return false;
    }
    void shoot(const QString &name)
    {
        // The picker stands alone here: the scheme reaches it as the main window's broadcast would.
        const auto apply = [this](bool dark) {
            ThemeSource::setOverride(dark);
            m_picker->slot_update_ui_appearance(dark);
        };
        QVERIFY(Screenshots::saveBothSchemes(m_picker.get(), name, apply, 100));
    }

private Q_SLOTS:
    void initTestCase() { ThemeSource::setOverride(false); }

    // A fresh picker over the directory as a finished load leaves it.
    void init()
    {
        m_settings = std::make_unique<SettingData>(m_dir.filePath(QStringLiteral("sftpdata")));
        m_directory = std::make_unique<Directory>(m_settings.get());
        Q_EMIT m_settings->signal_get_address_result(company(), SettingData::Loaded);
        m_picker = std::make_unique<TransfereAddressView>(nullptr, m_directory.get(), nullptr);
        m_picker->resize(270, 481);
        m_picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_picker.get()));
        m_picker->viewWillAppear();
    }
    void cleanup()
    {
        m_picker.reset();
        m_directory.reset();
        m_settings.reset();
    }

    void departmentsNarrowTheList_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("names"); // in list order

        QTest::newRow("全部署: everyone") << "全部署"
            << QStringList{"佐藤花子", kLongName + "太郎", "鈴木一郎", "高橋健太", "田中美咲", "山田太郎"};
        QTest::newRow("社外: outside contacts") << "社外" << QStringList{"高橋健太"};
        QTest::newRow("社内: colleagues") << "社内"
            << QStringList{"佐藤花子", kLongName + "太郎", "鈴木一郎", "田中美咲", "山田太郎"};
        QTest::newRow("one department, exactly") << "  営業部" << QStringList{"山田太郎"};
        QTest::newRow("another") << "  総務部" << QStringList{kLongName + "太郎", "田中美咲"};
    }
    void departmentsNarrowTheList()
    {
        QFETCH(QString, department);
        QFETCH(QStringList, names);

        QStringList rows;
        for (int i = 0; i < m_picker->departments()->rowCount(); ++i)
            rows << m_picker->departments()->nameAt(i);
        QCOMPARE(rows, (QStringList{"全部署", "社外", "社内", "  営業部", "  営業企画部", "  総務部"}));
        QCOMPARE(prop("comboBoxIdx").toInt(), 0);
        QVERIFY(QuickItems::find(m_picker.get(), QStringLiteral("departBox"))->isEnabled());

        const int index = int(rows.indexOf(department));
        QVERIFY(index >= 0);
        // As the document does when a row is chosen.
        root()->setProperty("comboBoxIdx", index);
        m_picker->slot_combox_changedValue(index);
        QCOMPARE(shownNames(), names);
        if (department == QStringLiteral("全部署"))
            shoot(QStringLiteral("transferpicker_list"));
        // A search keeps the department.
        type(QStringLiteral("た"));
        for (const QString &name : shownNames())
            QVERIFY2(names.contains(name), qPrintable(name));
    }

    // The address book and the picker publish their lists under the same names in the one document
    // engine all screens share; each document still lists its own screen's rows.
    void addressBookBesideThePicker()
    {
        AddressView book(m_directory.get(), nullptr); // the one directory both screens show
        book.show();
        QVERIFY(QTest::qWaitForWindowExposed(&book));
        book.slot_get_address_result();
        root()->setProperty("comboBoxIdx", 1);
        m_picker->slot_combox_changedValue(1); // 社外: one row
        QCOMPARE(shownNames(), QStringList{"高橋健太"});

        QQuickItem *pickerList = QuickItems::find(m_picker.get(), "listView");
        QQuickItem *bookList = QuickItems::find(&book, "listView");
        QVERIFY(pickerList && bookList);
        QCOMPARE(pickerList->property("count").toInt(), 1);
        QVERIFY(book.contacts()->rowCount() > 1);
        QCOMPARE(bookList->property("count").toInt(), book.contacts()->rowCount());
        QVERIFY(book.documentContext()->contextProperty("myContacts").value<QObject *>() == book.contacts());
    }

    void searchAndTheDialIcon_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dialShown");
        QTest::addColumn<bool>("dialEnabled");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("empty: no dial icon") << "" << false << false
            << QStringList{"佐藤花子", kLongName + "太郎", "鈴木一郎", "高橋健太", "田中美咲", "山田太郎"};
        QTest::newRow("digits only: dial usable") << "0312345678" << true << true << QStringList{};
        QTest::newRow("digits with a hyphen: dial not usable") << "03-1234-5678" << true << false << QStringList{};
        QTest::newRow("a reading in hiragana") << "やまだ" << true << false << QStringList{"山田太郎"};
        QTest::newRow("a department") << "営業" << true << false << QStringList{"佐藤花子", "鈴木一郎", "山田太郎"};
    }
    void searchAndTheDialIcon()
    {
        QFETCH(QString, text);
        QFETCH(bool, dialShown);
        QFETCH(bool, dialEnabled);
        QFETCH(QStringList, names);

        type(QStringLiteral("x")); // a change from the start, also for the empty text
        type(text);
        QCOMPARE(shownNames(), names);
        QCOMPARE(QuickItems::isShown(m_picker.get(), QStringLiteral("dialButton")), dialShown);
        QCOMPARE(prop("enableDialButton").toBool(), dialEnabled);

        // The dial icon chooses the typed text itself; when not usable, a click does nothing.
        QCOMPARE(QuickItems::click(m_picker.get(), QStringLiteral("dialButton")), dialShown);
        QCOMPARE(prop("bSelected").toBool(), dialEnabled);
        if (dialEnabled) {
            QCOMPARE(prop("curID").toInt(), -1);
            QCOMPARE(prop("curName").toString(), text);
            QCOMPARE(prop("curPhoneNumber").toString(), text);
            QCOMPARE(prop("curOrganization").toString(), QString());
        }
    }

    void choosingATarget()
    {
        // Three numbers: the chooser, with all three.
        QVERIFY(clickRow(QStringLiteral("佐藤花子")));
        QVERIFY(prop("bShowPhonePicker").toBool());
        QVERIFY(!prop("bSelected").toBool());
        QCOMPARE(prop("arrPhoneNumbers").toStringList(), (QStringList{"1012", "09011112222", "0312345678"}));
        QCOMPARE(prop("curID").toInt(), 2);
        QCOMPARE(prop("curName").toString(), QStringLiteral("佐藤花子"));
        QCOMPARE(prop("curOrganization").toString(), QStringLiteral("営業企画部"));
        QVERIFY(QuickItems::isShown(m_picker.get(), QStringLiteral("dimmer")));
        // Clicks outside the chooser are swallowed: the row under the dimmer is not chosen.
        QVERIFY(QuickItems::click(m_picker.get(), QStringLiteral("contactRow0")));
        QCOMPARE(prop("curName").toString(), QStringLiteral("佐藤花子"));
        shoot(QStringLiteral("transferpicker_chooser"));

        // The tick takes the number under the cursor and opens the panel.
        QuickItems::find(m_picker.get(), QStringLiteral("phoneTumbler"))->setProperty("currentIndex", 2);
        QVERIFY(clickIn(QStringLiteral("phonePicker"), QStringLiteral("tickButton")));
        QVERIFY(!prop("bShowPhonePicker").toBool());
        QVERIFY(prop("bSelected").toBool());
        QCOMPARE(prop("curPhoneNumber").toString(), QStringLiteral("0312345678"));
        QVERIFY(QuickItems::find(m_picker.get(), QStringLiteral("attendButton"))->isEnabled());
        QVERIFY(QuickItems::find(m_picker.get(), QStringLiteral("blindButton"))->isEnabled());
        shoot(QStringLiteral("transferpicker_panel"));

        // Close clears the choice.
        QVERIFY(clickIn(QStringLiteral("confirmPanel"), QStringLiteral("closeButton")));
        QCOMPARE(prop("curID").toInt(), -1);
        QCOMPARE(prop("curName").toString(), QString());
        QVERIFY(!prop("bSelected").toBool());
        QVERIFY(!QuickItems::isShown(m_picker.get(), QStringLiteral("dimmer")));

        // One number: the panel at once, with that number; the row is marked.
        QVERIFY(clickRow(QStringLiteral("山田太郎")));
        QVERIFY(!prop("bShowPhonePicker").toBool());
        QVERIFY(prop("bSelected").toBool());
        QCOMPARE(prop("curPhoneNumber").toString(), QStringLiteral("1011"));
        QCOMPARE(prop("curID").toInt(), 1);
        QVERIFY(clickIn(QStringLiteral("confirmPanel"), QStringLiteral("closeButton")));

        // No number: the panel says that it cannot transfer instead of doing nothing.
        QVERIFY(clickRow(QStringLiteral("田中美咲")));
        QVERIFY(prop("bSelected").toBool());
        QVERIFY(!QuickItems::find(m_picker.get(), QStringLiteral("attendButton"))->isEnabled());
        QVERIFY(!QuickItems::find(m_picker.get(), QStringLiteral("blindButton"))->isEnabled());
    }

    void titlesFitTheirWidth()
    {
        QVERIFY(clickRow(kLongName + QStringLiteral("太郎")));
        QVERIFY(prop("bSelected").toBool());
        QQuickItem *panel = QuickItems::find(m_picker.get(), QStringLiteral("confirmPanel"));
        QQuickItem *title = nullptr;
        for (QQuickItem *item : panel->findChildren<QQuickItem *>(QStringLiteral("sheetTitle")))
            title = item;
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), kLongName + QStringLiteral("太郎へ転送"));
        const int size = title->property("font").value<QFont>().pixelSize();
        QVERIFY2(size < 15 && size >= 4, qPrintable(QString::number(size)));
        QVERIFY2(title->property("contentWidth").toReal() <= panel->width() - 80,
                 qPrintable(QString::number(title->property("contentWidth").toReal())));
        shoot(QStringLiteral("transferpicker_panel_long"));

        QVERIFY(clickIn(QStringLiteral("confirmPanel"), QStringLiteral("closeButton")));
        QVERIFY(clickRow(QStringLiteral("山田太郎")));
        QCOMPARE(title->property("font").value<QFont>().pixelSize(), 15);
    }

    void failedLoadShowsTheErrorArea()
    {
        // The pages before the failure arrive with it; the picker still shows the failure.
        Q_EMIT m_settings->signal_get_address_result(company(), SettingData::LoadFailed);
        QCOMPARE(prop("err_string").toString(), EmptyErrorView::kFailureText);
        QVERIFY(QuickItems::isShown(m_picker.get(), QStringLiteral("errorArea")));
        QVERIFY(!QuickItems::isShown(m_picker.get(), QStringLiteral("listView")));
        QVERIFY(QuickItems::isShown(m_picker.get(), QStringLiteral("retryButton")));
        QCOMPARE(m_picker->contacts()->rowCount(), 0);
        QCOMPARE(prop("comboBoxIdx").toInt(), -1);
        shoot(QStringLiteral("transferpicker_error"));
    }
};

QTEST_MAIN(TestTransferPicker)
#include "tst_transferpicker.moc"

// The program's texts in Japanese whatever the system's locale: Qt's standard buttons from Qt's own
// Japanese catalogue (package qt6-translations-l10n) and the program's own translatable texts from its
// catalogue in the resources, as start-up installs them (Translations::install). A message box with
// the standard buttons is drawn and saved as a screenshot (screenshots/translations_messagebox.png).
#include "modalanswerer.h"
#include "screenshots.h"

#include "app/translations.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The system's locale stays whatever the test runs under (C, as a server's is).
        QVERIFY(QFileInfo::exists(Translations::qtCatalogueDirectory() + QStringLiteral("/qtbase_ja.qm")));
        QCOMPARE(Translations::install(), QStringList());
    }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringLiteral("はい");
        QTest::newRow("No") << int(QMessageBox::No) << QStringLiteral("いいえ");
        QTest::newRow("OK") << int(QMessageBox::Ok) << QStringLiteral("OK");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringLiteral("キャンセル");
    }
    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), QStringLiteral("終了しますか?"),
                        QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
    }

    // The quit question as the program asks it, answered by its button's Japanese text.
    void messageBoxShowsJapaneseButtons()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("ヴァントゥAI"),
                        QStringLiteral("終了しますか?"), QMessageBox::Yes | QMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(Screenshots::save(&box, QStringLiteral("translations_messagebox"), 100));
        box.hide();

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("はい"));
        QCOMPARE(box.exec(), int(QMessageBox::Yes));
        QCOMPARE(answerer.seen().size(), 1);
        QStringList buttons = answerer.seen().first().buttons;
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
    }

    // The program's own catalogue: the detail pages' menu entry (DetailView's tr("Copy")).
    void programTexts()
    {
        QCOMPARE(QCoreApplication::translate("DetailView", "Copy"), QStringLiteral("コピー"));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"

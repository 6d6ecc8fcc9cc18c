// The records built from the account server's list answers, and reading answer members as text.
#include "api/callhistoryentry.h"
#include "api/directoryentry.h"
#include "api/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

class TestApiRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // JsonText::of renders a member as text whatever its JSON type; non-scalars and absent members
    // give the empty string.
    void jsonText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << R"({"v":"abc"})" << "abc";
        QTest::newRow("whole number") << R"({"v":5060})" << "5060";
        // A 13-digit number must come out as its plain digits, not in exponent or fractional form.
        QTest::newRow("large id stays digits") << R"({"v":1234567890123})" << "1234567890123";
        QTest::newRow("fraction") << R"({"v":1.5})" << "1.5";
        QTest::newRow("boolean") << R"({"v":true})" << "true";
        // A null value, a missing key and an object member all render as empty text.
        QTest::newRow("null") << R"({"v":null})" << "";
        QTest::newRow("missing") << R"({})" << "";
        QTest::newRow("object") << R"({"v":{"a":1}})" << "";
    }
    void jsonText()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(JsonText::of(QJsonDocument::fromJson(json.toUtf8()).object(), QStringLiteral("v")), text);
    }

    // startAt must match yyyy-MM-dd HH:mm:ss exactly. The date is then written with slashes and
    // the time unchanged, and any parse failure leaves both empty.
    void historyStartAt_data()
    {
        QTest::addColumn<QString>("startAt");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("5 March 2024, 09:07:02") << "2024-03-05 09:07:02" << "2024/03/05" << "09:07:02";
        QTest::newRow("end of year") << "2023-12-31 23:59:59" << "2023/12/31" << "23:59:59";
        QTest::newRow("ISO with T does not parse") << "2024-03-05T09:07:02" << "" << "";
        // February 30 fits the pattern but is not a real date, so parsing fails here as well.
        QTest::newRow("impossible date") << "2024-02-30 10:00:00" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void historyStartAt()
    {
        QFETCH(QString, startAt);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // Built from an initializer list, so startAt is the only member present.
        const CallHistoryEntry entry = CallHistoryEntry::fromJson({{"startAt", startAt}});
        QCOMPARE(entry.date, date);
        QCOMPARE(entry.time, time);
    }

    void historyEntryFields()
    {
        const CallHistoryEntry entry = CallHistoryEntry::fromJson(
            QJsonDocument::fromJson(R"({"id":7,"answered":false,"dialout":true,"main":"佐藤","secondary":"営業部",
                "startAt":"2024-03-05 09:07:02","lastAction":"転送","isAbleToCreateContact":true})")
                .object());
        // id is read as a number. answered and dialout are set to opposite values here, so reading
        // one flag for the other would show.
        QCOMPARE(entry.id, 7);
        QVERIFY(!entry.answered);
        QVERIFY(entry.dialout);
        QCOMPARE(entry.main, QStringLiteral("佐藤"));
        QCOMPARE(entry.secondary, QStringLiteral("営業部"));
        QCOMPARE(entry.lastAction, QStringLiteral("転送"));
        QVERIFY(entry.isAbleToCreateContact);
    }

    void directoryEntryMissingFields()
    {
        const DirectoryEntry entry = DirectoryEntry::fromJson(
            QJsonDocument::fromJson(R"({"id":12,"family_name":"鈴木","phone_numbers":["0312345678",5060,null]})").object());
        // given_name and category are absent and come out as empty strings.
        QCOMPARE(entry.id, 12);
        QCOMPARE(entry.familyName, QStringLiteral("鈴木"));
        QCOMPARE(entry.givenName, QString());
        QCOMPARE(entry.category, QString());
        // Each element taken as text: a number becomes its digits, null the empty text.
        QCOMPARE(entry.phoneNumbers, QStringList({"0312345678", "5060", ""}));
    }
};

QTEST_GUILESS_MAIN(TestApiRecords)
#include "tst_api_records.moc"

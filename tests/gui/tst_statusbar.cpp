// The status bar of the running program's main screen, offscreen with its real document: the
// registration state of the engine against kamailio, the online status chip from the settings, and
// the minute check that clears an ended status on the stand-in account server.
#include "accountrequests.h"
#include "callscreenbed.h"
#include "screenshots.h"
#include "standinserver.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "storage/settingkeys.h"
#include "views/calls/statusbar.h"
#include "views/main/mainframe.h"

#include <QQuickItem>
#include <QTest>

namespace {
const QString kStatusPath = QStringLiteral("/api/mobile/staffOfflineStatus");
} // namespace

class TestStatusBar : public QObject {
    Q_OBJECT

    StandinServer m_standin;
    std::unique_ptr<CallScreenBed> m_bed;

    StatusBar *bar() const { return m_bed->window()->mainFrame()->statusBar(); }
    QVariant prop(const char *name) const { return bar()->rootObject()->property(name); }
    QString image(const QString &objectName) const
    {
        QQuickItem *item = bar()->rootObject()->findChild<QQuickItem *>(objectName);
        return item ? item->property("source").toUrl().toString() : QString();
    }
    int statusRequests(const QString &method, int from) const
    {
        int count = 0;
        for (const LoggedRequest &request : m_standin.requests(from))
            count += request.method == method && request.path == kStatusPath;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_bed = CallScreenBed::signedIn(m_standin, &error);
        QVERIFY2(m_bed, qPrintable(error));
        QVERIFY(m_bed->window()->mainFrame());
    }
    void cleanupTestCase() { m_bed.reset(); }

    void registrationState_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dot");

        QTest::newRow("refused password: failed, red") << "wrong" << 4 << "接続に失敗しました受付 一郎" << "red";
        QTest::newRow("registered: green") << QString::fromLatin1(CallScreenBed::kPassword) << 2 << "接続済み受付 一郎"
                                           << "green";
    }
    void registrationState()
    {
        QFETCH(QString, password);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, dot);

        QVERIFY(m_bed->registerSip(state, password));
        QVERIFY(m_bed->waitFor([&] { return prop("registerMode").toInt() == state; }));
        QCOMPARE(prop("registerString").toString(), text);
        QVERIFY2(image(QStringLiteral("registerDot")).contains(QStringLiteral("mode_icon8_") + dot),
                 qPrintable(image(QStringLiteral("registerDot"))));
    }

    void chipColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("dot");
        QTest::addColumn<bool>("checking"); // the minute check runs

        QTest::newRow("available: green, no check") << "着信可" << 0 << "green" << false;
        QTest::newRow("built-in absence: red") << "休憩中" << 1 << "red" << true;
        QTest::newRow("the user's own name: grey") << "外勤" << 2 << "grey" << true;
        QTest::newRow("none stored: empty, grey, nothing to end") << "" << 2 << "grey" << false;
    }
    void chipColours()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, dot);
        QFETCH(bool, checking);

        m_bed->setAccounts({{SettingKeys::statusName, name},
                            {SettingKeys::statusEndTime, QStringLiteral("2999-01-01 00:00:00")}});
        bar()->slot_onlinestatus_update();
        QCOMPARE(prop("statusString").toString(), name);
        QCOMPARE(prop("statusMode").toInt(), mode);
        QVERIFY(image(QStringLiteral("statusDot")).contains(QStringLiteral("mode_icon8_") + dot));
        QCOMPARE(bar()->isEndTimeCheckRunning(), checking);
    }

    void endedStatusIsClearedAtTheNextCheck()
    {
        // The clock the check compares with, moved by the test; checks every 50 ms.
        QDateTime now = QDateTime::currentDateTime();
        bar()->setClock([&now] { return now; });
        bar()->setEndTimeCheckInterval(50);
        m_bed->setAccounts({{SettingKeys::statusName, QStringLiteral("着信可")}});
        bar()->slot_onlinestatus_update(); // no check running: the next status starts one

        // A status request of the sign-in still under way would answer with the old status after the
        // one set here.
        QVERIFY(m_bed->waitFor([this] { return accountRequestsInFlight(m_bed->settings(), kStatusPath) == 0; }));
        m_bed->settings()->setOnLineStatus(QStringLiteral("会議中"), QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(prop("statusString").toString(), QStringLiteral("会議中"), 15000);
        QCOMPARE(prop("statusMode").toInt(), 1);
        QVERIFY(bar()->isEndTimeCheckRunning());
        const QDateTime end = QDateTime::fromString(m_bed->settings()->getAccounts().value(SettingKeys::statusEndTime),
                                                    QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(end.isValid());
        QVERIFY(Screenshots::saveBothSchemes(bar(), QStringLiteral("statusbar"), m_bed->window(),
                                             CallScreenBed::kShotSettleMs));

        // Before the end: the checks change nothing.
        const int mark = m_standin.requestCount();
        now = end.addSecs(-30);
        CallScreenBed::spin(300);
        QCOMPARE(statusRequests(QStringLiteral("DELETE"), mark), 0);
        QVERIFY(bar()->isEndTimeCheckRunning());

        // After the end: the next check clears it on the server, and the chip shows available.
        now = end.addSecs(30);
        QTRY_COMPARE_WITH_TIMEOUT(prop("statusString").toString(), QStringLiteral("着信可"), 15000);
        QCOMPARE(statusRequests(QStringLiteral("DELETE"), mark), 1);
        QCOMPARE(prop("statusMode").toInt(), 0);
        QVERIFY(image(QStringLiteral("statusDot")).contains(QStringLiteral("mode_icon8_green")));
        QVERIFY(!bar()->isEndTimeCheckRunning());
    }
};

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"

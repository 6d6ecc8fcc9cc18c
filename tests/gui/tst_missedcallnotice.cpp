// Missed-call notices on the running program (main window and engine offscreen, calls from sipp
// through kamailio) with a private session bus and a recording notification service on it: a call
// whose caller gives up while the main window is hidden or minimised gives exactly one Notify call
// with 不在着信 and the caller's lines as the in-call page shows them, escaped for a service that reads
// markup; a declined or answered call gives none; the notice's default action shows the window on
// 履歴; without a notification service there is one log line and nothing else.
#include "callscreenbed.h"
#include "notificationrecorder.h"
#include "sipppeer.h"
#include "standinserver.h"

#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "platform/desktopnotifications.h"
#include "sip/sipphone.h"
#include "views/calls/missedcallnotifier.h"
#include "views/calls/oncallview.h"
#include "views/main/mainframe.h"

#include <QtTest>

#include <memory>

namespace {
const QString kNoServiceLog =
    QStringLiteral("[DesktopNotifications] no notice shown, no notification service: ");
const QString kMarkupName = QStringLiteral("<b>山田</b> & <a href=\"http://127.0.0.1/x\">太郎</a>");
} // namespace

class TestMissedCallNotice : public QObject {
    Q_OBJECT

    NotificationRecorder m_service;
    StandinServer m_standin;
    std::unique_ptr<CallScreenBed> m_bed;

    MainWindow *window() const { return m_bed->window(); }
    PopupWindow *popup() const { return m_bed->popup(); }

    // A sipp caller through kamailio that gives up (CANCEL) once it rang, or waits for the answer.
    std::unique_ptr<SippPeer> makeCaller(bool givesUp, const QString &callerJson = QString())
    {
        auto caller = std::make_unique<SippPeer>(givesUp ? QStringLiteral("uac_caller_cancels.xml")
                                                         : QStringLiteral("uac_incoming_call.xml"));
        caller->setService(QString::fromLatin1(CallScreenBed::kUser));
        caller->setRemote(m_bed->kamailio().port());
        if (givesUp)
            caller->setVar(QStringLiteral("cancel_after_ms"), QStringLiteral("400"));
        else
            caller->setVar(QStringLiteral("hangup_after_ms"), QStringLiteral("300"));
        if (!callerJson.isEmpty())
            caller->setKey(QStringLiteral("caller_json"), callerJson);
        return caller;
    }
    bool rings() const { return g_SipPhone->isIncomingRinging() && popup() && popup()->onCallView(); }
    void putWindowOutOfSight(const QString &how)
    {
        if (how == QLatin1String("hidden"))
            window()->hide();
        else
            window()->showMinimized();
        QVERIFY(!window()->isInSight());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error)); // before the program opens the session bus
        m_bed = CallScreenBed::signedIn(m_standin, &error);
        QVERIFY2(m_bed, qPrintable(error));
        QVERIFY(m_bed->registerSip());
        QCOMPARE(window()->screenName(), QStringLiteral("MainFram"));
    }
    void cleanupTestCase() { m_bed.reset(); }
    void init()
    {
        m_service.enterBus(); // a case may have taken it off (owning it already is no failure)
        m_service.clear();
        window()->showNormal();
        window()->mainFrame()->showAddressList();
    }

    void bodyIsEscapedOnlyWhereMarkupIsRead_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("service reads markup")
            << QStringList{"body", "body-markup"}
            << "&lt;b&gt;山田&lt;/b&gt; &amp; &lt;a href=&quot;http://127.0.0.1/x&quot;&gt;太郎&lt;/a&gt;";
        QTest::newRow("plain-text service") << QStringList{"body"} << kMarkupName;
    }
    void bodyIsEscapedOnlyWhereMarkupIsRead()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        QCOMPARE(DesktopNotifications::bodyFor(kMarkupName, capabilities), body);
    }

    void missedWhileOutOfSightNotifiesOnce_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("callerJson");
        QTest::addColumn<QString>("body");
        QTest::newRow("hidden") << "hidden" << QString() << "山田 太郎\n株式会社サンプル商事\n0312345678";
        QTest::newRow("minimised") << "minimised" << QString()
                                   << "山田 太郎\n株式会社サンプル商事\n0312345678";
        QTest::newRow("caller's name with markup")
            << "hidden"
            << QStringLiteral("{\"name\":\"%1\",\"organization\":\"\",\"number\":\"0312345678\"}")
                   .arg(QString(kMarkupName).replace(QLatin1Char('"'), QStringLiteral("\\\"")))
            << DesktopNotifications::bodyFor(kMarkupName + QStringLiteral("\n0312345678"), {"body-markup"});
    }
    void missedWhileOutOfSightNotifiesOnce()
    {
        QFETCH(QString, where);
        QFETCH(QString, callerJson);
        QFETCH(QString, body);
        putWindowOutOfSight(where);
        auto caller = makeCaller(true, callerJson);
        QVERIFY2(caller->start(), qPrintable(caller->describe()));
        QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
        QVERIFY2(caller->trace().receivedStatusCodes().contains(487), qPrintable(caller->describe()));
        QVERIFY(CallScreenBed::waitFor([] { return g_SipPhone->isIdle(); }));
        QVERIFY(CallScreenBed::waitFor([this] { return !m_service.notices().isEmpty(); }));
        CallScreenBed::spin(500); // a second notice would come now
        QCOMPARE(m_service.notices().size(), 1);
        const NotificationRecorder::Notice notice = m_service.notices().first();
        QCOMPARE(notice.summary, QStringLiteral("不在着信"));
        QCOMPARE(notice.body, body);
        QCOMPARE(notice.appName, QStringLiteral("ヴァントゥAI"));
        QVERIFY(notice.actions.size() >= 2 && notice.actions.first() == QLatin1String("default"));
        QCOMPARE(notice.hints.value(QStringLiteral("category")).toString(),
                 QStringLiteral("call.unanswered"));
        QVERIFY(!window()->isInSight()); // the notice alone does not bring the window up
    }

    void noNoticeForCallsTheUserTook_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("declined by the user") << "decline";
        QTest::newRow("answered, then the caller hangs up") << "answer";
    }
    void noNoticeForCallsTheUserTook()
    {
        QFETCH(QString, how);
        putWindowOutOfSight(QStringLiteral("hidden"));
        auto caller = makeCaller(false);
        QVERIFY2(caller->start(), qPrintable(caller->describe()));
        QVERIFY2(CallScreenBed::waitFor([this] { return rings(); }), qPrintable(caller->describe()));
        if (how == QLatin1String("decline"))
            popup()->onCallView()->slot_hangupbutton_click();
        else
            popup()->onCallView()->slot_answerbutton_click();
        QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
        QVERIFY(CallScreenBed::waitFor([] { return g_SipPhone->isIdle(); }));
        CallScreenBed::spin(800);
        QCOMPARE(m_service.notices().size(), 0);
    }

    // The desktop reports a click on the notice: the window comes forward, on the history.
    void defaultActionShowsTheHistory()
    {
        putWindowOutOfSight(QStringLiteral("hidden"));
        auto caller = makeCaller(true);
        QVERIFY2(caller->start(), qPrintable(caller->describe()));
        QVERIFY(CallScreenBed::waitFor([this] { return !m_service.notices().isEmpty(); }, 15000));
        QCOMPARE(window()->mainFrame()->currentTab(), int(MainFrame::AddressTab));
        QVERIFY(!window()->isVisible());

        // Another program's notice clicked: nothing happens.
        QVERIFY(m_service.invokeAction(m_service.notices().first().id + 100));
        CallScreenBed::spin(300);
        QVERIFY(!window()->isVisible());

        QVERIFY(m_service.invokeAction(m_service.notices().first().id));
        QVERIFY(CallScreenBed::waitFor([this] { return window()->isVisible(); }));
        QVERIFY(!window()->isMinimized());
        QCOMPARE(window()->screenName(), QStringLiteral("MainFram"));
        QCOMPARE(window()->mainFrame()->currentTab(), int(MainFrame::HistoryTab));
        QCOMPARE(window()->mainFrame()->currentListName(), QStringLiteral("historyView"));
        caller->waitForFinished(15000);
    }

    // A desktop without a notification service: the missed call is logged once, nothing else changes.
    void noServiceLogsOneLine()
    {
        QVERIFY(m_service.leaveBus());
        putWindowOutOfSight(QStringLiteral("hidden"));
        const int before = int(m_bed->logText().count(kNoServiceLog));
        auto caller = makeCaller(true);
        QVERIFY2(caller->start(), qPrintable(caller->describe()));
        QVERIFY2(caller->waitForFinished(15000), qPrintable(caller->describe()));
        QVERIFY(CallScreenBed::waitFor([&] { return m_bed->logText().count(kNoServiceLog) > before; }));
        CallScreenBed::spin(500);
        QCOMPARE(int(m_bed->logText().count(kNoServiceLog)), before + 1);
        QCOMPARE(m_service.notices().size(), 0);
        QVERIFY(!window()->isVisible());
        QCOMPARE(window()->mainFrame()->currentTab(), int(MainFrame::AddressTab));
        QVERIFY(m_service.enterBus());
    }
};

QTEST_MAIN(TestMissedCallNotice)
#include "tst_missedcallnotice.moc"

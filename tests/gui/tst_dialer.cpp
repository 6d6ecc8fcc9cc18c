// The dialer page of the running program, offscreen with its real document: the outbound-number
// selector from the settings (and from the stand-in account server when none are stored), the dial
// rules, the copy/paste menu, and a call placed through kamailio to sipp that carries the directory
// name and the chosen outbound number, runs on the in-call page and ends with BYE.
#include "callscreenbed.h"
#include "modalanswerer.h"
#include "screenshots.h"
#include "sipppeer.h"
#include "standinserver.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "platform/themesource.h"
#include "session/directory.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"
#include "views/calls/dialerview.h"
#include "views/calls/oncallview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kDirectoryNumber = QStringLiteral("0355501234");
// Routed in kamailio to the same far end as the directory number; it contains 0120 without
// starting with it, and dialRules expects it to be dialled while a number starting with 0120 is
// refused.
const QString kFreeDialLike = QStringLiteral("00120555");
// Exact message box texts; a warning is checked by comparing these texts.
const QString kNoNumberText = QStringLiteral("ご利用できるAI電話番号がございません");
const QString kFreeDialText = QStringLiteral("現在、0120番号の電話には対応しておりません。ご了承ください。");

// The far end's trace keeps every message received over the whole run, so callers snapshot this
// count before acting and compare it afterwards. Each INVITE adds one, since isRequest's bool
// counts as 0 or 1.
int receivedInvites(const SippPeer &peer)
{
    int count = 0;
    for (const SipTraceMessage &message : peer.trace().received())
        count += message.isRequest(QStringLiteral("INVITE"));
    return count;
}

// The BYE check treats a result with an empty start line as no such request received yet.
SipTraceMessage lastReceived(const SippPeer &peer, const QString &method)
{
    return peer.trace().lastReceivedRequest(method);
}
} // namespace

// Every slot shares m_bed, m_farEnd and m_standin; anything a test changes in the settings or the
// shown page stays until a later test resets it.
class TestDialer : public QObject {
    Q_OBJECT

    StandinServer m_standin;
    std::unique_ptr<SippPeer> m_farEnd;
    std::unique_ptr<CallScreenBed> m_bed;

    // Null until the bed has a popup; openDialer verifies it is non-null before other helpers
    // dereference it.
    DialerView *dialer() const { return m_bed->popup() ? m_bed->popup()->dialerView() : nullptr; }
    QVariant prop(const char *name) const { return dialer()->rootObject()->property(name); }
    QString display() const { return prop("dialnumbers").toString(); }
    // Writes the document's display directly, skipping the keyboard handling, for tests that need
    // a starting display.
    void setDisplay(const QString &text) { dialer()->rootObject()->setProperty("dialnumbers", text); }
    QString account(const QString &key) const { return m_bed->settings()->getAccounts().value(key); }

    void openDialer()
    {
        m_bed->window()->change_to_dialerView();
        QVERIFY(dialer());
        QVERIFY(dialer()->rootObject());
    }
    // Types through the document's keyboard handling.
    void type(const QString &keys)
    {
        // A message box closed a moment ago had the focus.
        QApplication::setActiveWindow(m_bed->popup());
        // Key clicks go to the focused widget, so the dialer must hold focus; the typed strings
        // here are digits only, which toLatin1 keeps unchanged.
        dialer()->setFocus(Qt::OtherFocusReason);
        for (const QChar key : keys)
            QTest::keyClick(dialer(), key.toLatin1());
    }
    // Hangs up through the in-call page's own slot, then waits for the phone to be idle and the
    // popup hidden, so the next test starts with no call and no visible popup.
    void endCallAndWait()
    {
        OnCallView *onCall = m_bed->popup()->onCallView();
        QVERIFY(onCall);
        onCall->slot_hangupbutton_click();
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->isIdle(); }));
        QVERIFY(m_bed->waitFor([this] { return !m_bed->popup()->isVisible(); }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_standin.startTrusted(&error), qPrintable(error));
        ThemeSource::setOverride(false);

        m_farEnd = std::make_unique<SippPeer>(QStringLiteral("uas_answer.xml"));
        m_farEnd->setService(kDirectoryNumber);
        m_farEnd->setCalls(10);
        m_farEnd->setTimeoutSeconds(300);
        QVERIFY2(m_farEnd->start(), qPrintable(m_farEnd->describe()));

        m_bed = std::make_unique<CallScreenBed>();
        m_bed->kamailio().addRoute(kDirectoryNumber, m_farEnd->uri());
        m_bed->kamailio().addRoute(kFreeDialLike, m_farEnd->uri());
        QVERIFY(m_bed->start(m_standin.address()));
        QVERIFY(m_bed->signInAt(m_standin));
        QVERIFY(m_bed->registerSip());

        // Two entries list the same number: the first in directory order names the call.
        DirectoryEntry first;
        first.familyName = QStringLiteral("山田");
        first.givenName = QStringLiteral("花子");
        first.phoneNumbers = {QStringLiteral("0311112222"), kDirectoryNumber};
        first.sublabel = QStringLiteral("株式会社サンプル商事");
        // The copy differs only in family name; the INVITE's To header naming 山田花子 shows the first
        // entry was chosen.
        DirectoryEntry second = first;
        second.familyName = QStringLiteral("佐藤");
        // Handed to the directory as a finished load hands it over, once the sign-in's own load ended.
        QVERIFY(m_bed->waitFor([this] { return m_bed->window()->directory()->state() != Directory::State::Loading; }, 20000));
        Q_EMIT m_bed->settings()->signal_get_address_result({first, second}, SettingData::Loaded);
    }
    void cleanupTestCase()
    {
        m_bed.reset();
        m_farEnd.reset();
    }

    // Runs first: no call has been placed yet.
    void dialRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");  // expected message box text, empty: none
        QTest::addColumn<bool>("dials");
        QTest::addColumn<QString>("displayAfter");

        // The fourth row depends on the third having dialled kFreeDialLike: with an empty display,
        // Return fills in that last number instead of dialling.
        QTest::newRow("empty display, no previous call: nothing") << "" << "" << false << "";
        QTest::newRow("0120 refused") << "0120123456" << kFreeDialText << false << "0120123456";
        QTest::newRow("00120 dialled") << kFreeDialLike << "" << true << kFreeDialLike;
        QTest::newRow("empty display after a call: last number filled, not dialled") << "" << "" << false
                                                                                       << kFreeDialLike;
    }
    void dialRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QFETCH(bool, dials);
        QFETCH(QString, displayAfter);

        // One stored number in every row, so a refused dial is due to the rule under test and not
        // to a missing outbound number.
        m_bed->setOutboundNumbers({"0501110001"}, {""}, "0501110001");
        openDialer();
        QCOMPARE(display(), QString());
        type(typed);
        QCOMPARE(display(), typed);

        const int invitesBefore = receivedInvites(*m_farEnd);
        // Answers any confirmation box with Yes, so a dial that asks first still goes ahead; boxes
        // it saw are checked at the end.
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Yes"));
        QTest::keyClick(dialer(), Qt::Key_Return);
        if (dials) {
            QVERIFY(m_bed->waitFor([&] { return receivedInvites(*m_farEnd) > invitesBefore; }));
            QVERIFY(m_bed->waitFor([this] { return m_bed->popup()->currentPageName() == "oncall"; }));
            endCallAndWait();
        } else {
            // A short wait gives an INVITE that should not come the time to arrive before the
            // count is compared.
            m_bed->spin(300);
            QCOMPARE(receivedInvites(*m_farEnd), invitesBefore);
            QVERIFY(g_SipPhone->isIdle());
            QCOMPARE(display(), displayAfter);
        }
        // No warning expected means no box at all; otherwise exactly one, titled エラー, with the
        // expected text.
        QCOMPARE(answerer.seen().size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(answerer.seen().first().title, QStringLiteral("エラー"));
            QCOMPARE(answerer.seen().first().text, warning);
        }
    }

    void outboundSelector_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("lastUsed");
        QTest::addColumn<bool>("selector");       // enableComboBox
        QTest::addColumn<QString>("placeholder"); // comboPlaceholder when not a selector
        QTest::addColumn<int>("row");             // curComboBoxIdx when a selector
        QTest::addColumn<QString>("selected");    // the number calls present; also the stored last-used

        // In the last row the stored last-used number is in none of the three, so row 0 is
        // selected and also written back as last used: 0509999999 becomes 0501110001.
        QTest::newRow("none: asked at the server, which has none") << QStringList() << "" << false
                                                                   << "番号がありません" << -1 << "";
        QTest::newRow("one: plain text") << QStringList{"0501110001"} << "" << false << "0501110001" << -1
                                         << "0501110001";
        QTest::newRow("two: last used remembered") << QStringList{"0501110001", "0501110002"} << "0501110002"
                                                   << true << "" << 1 << "0501110002";
        QTest::newRow("three, stale last used: row 0 replaces it")
            << QStringList{"0501110001", "0501110002", "0501110003"} << "0509999999" << true << "" << 0
            << "0501110001";
    }
    void outboundSelector()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, lastUsed);
        QFETCH(bool, selector);
        QFETCH(QString, placeholder);
        QFETCH(int, row);
        QFETCH(QString, selected);

        m_standin.control(QStringLiteral("phone-numbers"), {{"count", 0}});
        m_bed->setOutboundNumbers(numbers, {"代表受付", "", "営業窓口"}, lastUsed);
        QSignalSpy answered(m_bed->settings(), &SettingData::signal_getOutlinePhoneNumber_result);
        openDialer();
        // Only the empty row asks the server; the other rows read the stored numbers and need no
        // wait.
        if (numbers.isEmpty())
            QVERIFY(answered.wait(15000));
        QCOMPARE(prop("enableComboBox").toBool(), selector);
        if (selector)
            QCOMPARE(prop("curComboBoxIdx").toInt(), row);
        else
            QCOMPARE(prop("comboPlaceholder").toString(), placeholder);
        QCOMPARE(dialer()->selectedOutboundNumber(), selected);
        QCOMPARE(account(SettingKeys::lastUsedOutlinePhoneNumber), selected);

        // With no outbound number, dialling shows the no-number text and the phone stays idle.
        if (numbers.isEmpty()) {
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("&Yes"));
            type(kDirectoryNumber);
            dialer()->slot_dialerbutton_click();
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen().first().text, kNoNumberText);
            QVERIFY(g_SipPhone->isIdle());
        }
    }

    void outgoingCallCarriesDirectoryNameAndOutboundNumber()
    {
        m_bed->setOutboundNumbers({"0501110001", "0501110002"}, {"代表受付", ""}, "0501110001");
        openDialer();
        QCOMPARE(prop("curComboBoxIdx").toInt(), 0);
        // The user picks the second number in the list.
        dialer()->rootObject()->setProperty("curComboBoxIdx", 1);
        dialer()->slot_combox_changedValue(1);
        QCOMPARE(account(SettingKeys::lastUsedOutlinePhoneNumber), QStringLiteral("0501110002"));
        type(kDirectoryNumber);
        QQuickItem *list = dialer()->rootObject()->findChild<QQuickItem *>(QStringLiteral("comboList"));
        QVERIFY(list);
        // The list is shown only for its screenshot and hidden again before the plain one.
        list->setVisible(true);
        QVERIFY(Screenshots::save(dialer(), QStringLiteral("dialer_list_light"), CallScreenBed::kShotSettleMs));
        list->setVisible(false);
        QVERIFY(Screenshots::save(dialer(), QStringLiteral("dialer_light"), CallScreenBed::kShotSettleMs));
        // The theme goes back to light straight after the dark shot, so the call below and later
        // tests run in light.
        Screenshots::setTheme(m_bed->window(), true);
        QVERIFY(prop("darkMode").toBool());
        QVERIFY(Screenshots::save(dialer(), QStringLiteral("dialer_dark"), CallScreenBed::kShotSettleMs));
        Screenshots::setTheme(m_bed->window(), false);

        const int invitesBefore = receivedInvites(*m_farEnd);
        QTest::keyClick(dialer(), Qt::Key_Return);
        QVERIFY(m_bed->waitFor([&] { return receivedInvites(*m_farEnd) > invitesBefore; }));
        const SipTraceMessage invite = lastReceived(*m_farEnd, QStringLiteral("INVITE"));
        // The chosen second number travels in the AiPhoneNumber header; the To header carries the
        // name from the first directory entry, family and given name joined.
        QCOMPARE(invite.header(QStringLiteral("AiPhoneNumber")), QStringLiteral("0501110002"));
        QVERIFY2(invite.header(QStringLiteral("To")).contains(QStringLiteral("山田花子")),
                 qPrintable(invite.header(QStringLiteral("To"))));

        // The in-call page follows: calling, then connected with the running time.
        PopupWindow *popup = m_bed->popup();
        QVERIFY(m_bed->waitFor([&] { return popup->currentPageName() == "oncall"; }));
        QObject *onCall = popup->onCallView()->rootObject();
        // Either status passes, since the far end may answer before the first check runs.
        QVERIFY(m_bed->waitFor([&] {
            return onCall->property("callStatus").toString() == QStringLiteral("発信中")
                || onCall->property("callStatus").toString().startsWith(QStringLiteral("通話中"));
        }));
        // The engine resolves the party; the label follows without the page waiting for it.
        QVERIFY2(m_bed->waitFor([&] { return onCall->property("mainLabel").toString() == QStringLiteral("山田花子"); }),
                 qPrintable(onCall->property("mainLabel").toString()));
        // The pattern accepts 1 to 9 seconds of talk, so the running time must have ticked at
        // least once.
        QVERIFY(m_bed->waitFor([&] {
            return onCall->property("callStatus").toString().contains(QRegularExpression("^通話中 00:00:0[1-9]$"));
        }));
        QVERIFY(onCall->property("enableButton").toBool());

        // Counts every received message, not only BYEs; the check below needs only that something
        // new arrived.
        const int byesBefore = m_farEnd->trace().received().count();
        endCallAndWait();
        QVERIFY(m_bed->waitFor([&] { return !lastReceived(*m_farEnd, QStringLiteral("BYE")).startLine.isEmpty(); }));
        QVERIFY(m_farEnd->trace().received().count() > byesBefore);
        QVERIFY(!popup->isVisible());
        // Once the call ends the page's status is cleared.
        QCOMPARE(onCall->property("callStatus").toString(), QString());
    }

    void pasteAndContextMenu()
    {
        openDialer();
        QMenu *menu = dialer()->findChild<QMenu *>();
        QVERIFY(menu);
        // Pasting this into a display of "1" gives "10322212": the dash and space are dropped and
        // each of A, B and C becomes 2, so "03-ABC 12" adds "0322212".
        QGuiApplication::clipboard()->setText(QStringLiteral("03-ABC 12"));
        // The display lies within the top bar, so a point 20 pixels below its height is outside
        // it.
        const int top = prop("topbarHeight").toInt();
        QVERIFY(top > 0);

        // Below the number display: no menu.
        QContextMenuEvent below(QContextMenuEvent::Mouse, QPoint(100, top + 20), dialer()->mapToGlobal(QPoint(100, top + 20)));
        QCoreApplication::sendEvent(dialer(), &below);
        QVERIFY(!menu->isVisible());

        // Over an empty display with text on the clipboard: only paste.
        QContextMenuEvent over(QContextMenuEvent::Mouse, QPoint(100, 10), dialer()->mapToGlobal(QPoint(100, 10)));
        QCoreApplication::sendEvent(dialer(), &over);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("ペースト"));
        menu->hide();

        // With digits in the display the menu holds two entries, copy first, which the trigger
        // below relies on.
        setDisplay(QStringLiteral("1"));
        dialer()->slot_right_menu_paste_clicked();
        QCOMPARE(display(), QStringLiteral("10322212"));
        QCoreApplication::sendEvent(dialer(), &over);
        QCOMPARE(menu->actions().size(), 2);
        menu->actions().first()->trigger(); // コピー
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10322212"));
        menu->hide();
        // Hiding the popup leaves the next test to open a fresh dialer.
        m_bed->window()->hidePopupWindow();
    }

    void deleteButtonRemovesOneOrHeldClearsAll()
    {
        openDialer();
        setDisplay(QStringLiteral("0312"));
        QQuickItem *button = dialer()->rootObject()->findChild<QQuickItem *>(QStringLiteral("deleteButton"));
        QVERIFY(button);
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // A single click removes the last digit (0312 to 031); holding the press clears the whole
        // display within three seconds, then the button is released.
        QTest::mouseClick(dialer(), Qt::LeftButton, {}, centre);
        QCOMPARE(display(), QStringLiteral("031"));
        QTest::mousePress(dialer(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE_WITH_TIMEOUT(display(), QString(), 3000);
        QTest::mouseRelease(dialer(), Qt::LeftButton, {}, centre);
        m_bed->window()->hidePopupWindow();
    }
};

QTEST_MAIN(TestDialer)
#include "tst_dialer.moc"

// Transfers from the call popup of the running program, offscreen, against kamailio, the stand-in's
// directory and real far ends: the caller A is sipp (or baresip, which can hang up on demand); the
// colleagues are sipp peers behind kamailio routes (1008 answers, 1009 answers and ends its leg a few
// seconds later as a transfer target does once the caller replaced the consultation, 1010 is busy).
// For the attended transfer to its end both far ends are phones that follow it themselves (linphonec
// as caller 2002 and as colleague 1012 和田陸): the caller calls the colleague with Replaces, the
// colleague's phone swaps our consultation call for it, and the two talk.
// Blind transfer (sent, and not sendable), attended transfer to the end, cancel and refusal (the caller
// is resumed), the caller leaving during the consultation, and back from the picker.
#include "accountrequests.h"
#include "baresippeer.h"
#include "callscreenbed.h"
#include "linphonecpeer.h"
#include "modalanswerer.h"
#include "quickitems.h"
#include "screenshots.h"
#include "sipppeer.h"
#include "standinserver.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "platform/themesource.h"
#include "session/callsession.h"
#include "session/directory.h"
#include "sip/sipphone.h"
#include "views/calls/oncallview.h"
#include "views/calls/ontransferview.h"
#include "views/calls/transfereaddressview.h"
#include "views/common/addresslistmodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <linphone/core.h>

namespace {
const QRegularExpression kTargetTalking(QStringLiteral("^転送先通話中 \\d\\d:\\d\\d:\\d\\d$"));
const QString kCallerUniqueId = QStringLiteral("pbx20240401120000000"); // uac_incoming_call.xml's x-unique-id

QList<SipTraceMessage> receivedRequests(const SippPeer &peer, const QString &method)
{
    return peer.trace().receivedRequests(method);
}

// The media direction the last INVITE to the peer offered ("sendonly" holds, "sendrecv" resumes).
QString lastOfferedDirection(const SippPeer &peer)
{
    return peer.trace().lastReceivedRequest(QStringLiteral("INVITE")).mediaDirection();
}
// The end of a linphonec's console, for failure messages (the test log cuts long ones).
QString tailOf(LinphonecPeer &phone)
{
    return phone.output().right(600);
}

// The table of a linphonec's "calls" command: what it printed after the command, up to its next prompt.
QString callsOf(LinphonecPeer &phone)
{
    static const QRegularExpression table(QStringLiteral("Call states[\\s\\S]*\\n-{20,}\\n[\\s\\S]*linphonec> |No active call"));
    const int before = phone.output().size();
    if (!phone.command(QStringLiteral("calls")))
        return QString();
    QDeadlineTimer deadline(5000);
    QString text;
    while (!(text = phone.output().mid(before)).contains(table) && !deadline.hasExpired())
        QTest::qWait(20);
    return text;
}
} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

    StandinServer m_standin;
    std::unique_ptr<SippPeer> m_answering; // 1008 菅原陽子
    std::unique_ptr<SippPeer> m_leaving;   // 1009 遠藤聡
    std::unique_ptr<SippPeer> m_busy;      // 1010 三浦修
    std::unique_ptr<SippPeer> m_ringing;   // 1011 佐々木洋平
    std::unique_ptr<CallScreenBed> m_bed;

    PopupWindow *popup() const { return m_bed->popup(); }
    CallSession *calls() const { return m_bed->window()->callSession(); }
    OnCallView *onCall() const { return popup()->onCallView(); }
    QVariant onCallProp(const char *name) const { return onCall()->rootObject()->property(name); }

    std::unique_ptr<SippPeer> startPeer(const QString &scenario, const QString &user, int calls,
                                        const QString &hangupAfterMs = QString())
    {
        auto peer = std::make_unique<SippPeer>(scenario);
        peer->setService(user);
        peer->setCalls(calls);
        peer->setTimeoutSeconds(600);
        if (!hangupAfterMs.isEmpty())
            peer->setVar(QStringLiteral("hangup_after_ms"), hangupAfterMs);
        return peer->start() ? std::move(peer) : nullptr;
    }

    // The caller rings, and is answered on the in-call page.
    void answer()
    {
        QVERIFY(m_bed->waitFor([this] { return popup() && popup()->isVisible() && onCall()
                                           && onCallProp("isBlinking").toBool(); }));
        QVERIFY(QuickItems::click(onCall(), QStringLiteral("answerButton")));
        QVERIFY(m_bed->waitFor([this] { return onCallProp("callStatus").toString().startsWith(QStringLiteral("通話中 ")); }));
    }
    // vars: scenario variables (sipp -set), e.g. refer_refused; keys: texts (sipp -key), e.g. refer_result.
    std::unique_ptr<SippPeer> callFromSipp(const QMap<QString, QString> &vars = {}, const QMap<QString, QString> &keys = {})
    {
        auto caller = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
        caller->setService(QString::fromLatin1(CallScreenBed::kUser));
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            caller->setVar(it.key(), it.value());
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            caller->setKey(it.key(), it.value());
        caller->setRemote(m_bed->kamailio().port());
        caller->setTimeoutSeconds(120);
        if (!caller->start())
            return nullptr;
        answer();
        return caller;
    }
    // 転送 on the in-call page: the call is held and a fresh picker shows the directory. held: returns
    // once the engine holds the call (else at once, the hold maybe still under way).
    TransfereAddressView *openPicker(bool held = true)
    {
        if (!QuickItems::click(onCall(), QStringLiteral("transferButton")))
            return nullptr;
        TransfereAddressView *picker = popup()->transferAddressView();
        if (!picker || popup()->currentPageName() != QLatin1String("transferaddress"))
            return nullptr;
        if (!m_bed->waitFor([picker] { return picker->contacts()->rowCount() > 100; }, 20000))
            return nullptr;
        // The picker shows the held directory at once; the hold it started may still be under way,
        // and the engine acts on a held call only (consultation call, back resuming it).
        if (held && !m_bed->waitFor([] { return g_SipPhone->currentCallHoldState() == 1; }))
            return nullptr;
        return picker;
    }
    // Searches for the colleague and clicks the row.
    bool pick(TransfereAddressView *picker, const QString &search, const QString &name)
    {
        QuickItems::find(picker, QStringLiteral("searchText"))->setProperty("text", search);
        for (int i = 0; i < picker->contacts()->rowCount(); ++i) {
            if (picker->contacts()->rowAt(i)->plainName != name)
                continue;
            // Scrolled to the row (other entries match too); the list makes its rows anew at its next
            // frame.
            QMetaObject::invokeMethod(QuickItems::find(picker, QStringLiteral("listView")), "positionViewAtIndex",
                                      Q_ARG(int, i), Q_ARG(int, 0));
            const QString row = QStringLiteral("contactRow%1").arg(i);
            return m_bed->waitFor([&] {
                       QQuickItem *item = QuickItems::find(picker, row);
                       return item && item->isVisible() && item->property("rowName").toString() == name;
                   })
                && QuickItems::click(picker, row);
        }
        return false;
    }
    bool pickerShows(TransfereAddressView *picker, const char *property) const
    {
        return picker->rootObject()->property(property).toBool();
    }
    // Through the picker to the consultation call with the colleague behind `search`/`name`; waits for
    // the transfer page.
    OnTransferView *consult(const QString &search, const QString &name)
    {
        TransfereAddressView *picker = openPicker();
        if (!picker || !pick(picker, search, name))
            return nullptr;
        if (!m_bed->waitFor([&] { return pickerShows(picker, "bSelected"); }))
            return nullptr;
        if (!QuickItems::click(picker, QStringLiteral("attendButton")))
            return nullptr;
        if (!m_bed->waitFor([this] { return popup()->currentPageName() == QLatin1String("transfer"); }, 15000))
            return nullptr;
        return popup()->onTransferView();
    }
    // The caller is resumed: a sendrecv re-INVITE after the hold, the engine's call running, the
    // in-call page current with its hold button released.
    void expectResumed(const SippPeer &caller)
    {
        QVERIFY(m_bed->waitFor([&] { return lastOfferedDirection(caller) == QLatin1String("sendrecv")
                                        && receivedRequests(caller, QStringLiteral("INVITE")).size() >= 2; }));
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->currentCallHoldState() == 0; }));
        QCOMPARE(popup()->currentPageName(), QStringLiteral("oncall"));
        QVERIFY(m_bed->waitFor([this] { return !onCallProp("pauseSelected").toBool(); }));
        QCOMPARE(calls()->transfer(), CallSession::Transfer::None);
    }
    static bool announcedATransfer(const ModalAnswerer &answerer)
    {
        for (const ModalAnswerer::Seen &box : answerer.seen()) {
            if (box.text.contains(QStringLiteral("に転送しました")))
                return true;
        }
        return false;
    }
    void hangUp(SippPeer &caller)
    {
        QVERIFY(QuickItems::click(onCall(), QStringLiteral("hangupButton")));
        QVERIFY2(m_bed->waitFor([&] { return !caller.isRunning(); }, 15000), qPrintable(caller.describe()));
        QVERIFY(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }));
    }
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_standin.startTrusted(&error), qPrintable(error));
        ThemeSource::setOverride(false);

        m_answering = startPeer(QStringLiteral("uas_answer.xml"), QStringLiteral("1008"), 20);
        m_leaving = startPeer(QStringLiteral("uas_answer.xml"), QStringLiteral("1009"), 20, QStringLiteral("6000"));
        m_busy = startPeer(QStringLiteral("uas_busy_486.xml"), QStringLiteral("1010"), 20);
        m_ringing = startPeer(QStringLiteral("uas_ring_only.xml"), QStringLiteral("1011"), 20);
        QVERIFY(m_answering && m_leaving && m_busy && m_ringing);
        m_bed = std::make_unique<CallScreenBed>();
        m_bed->kamailio().addRoute(QStringLiteral("1008"), m_answering->uri());
        m_bed->kamailio().addRoute(QStringLiteral("1009"), m_leaving->uri());
        m_bed->kamailio().addRoute(QStringLiteral("1010"), m_busy->uri());
        m_bed->kamailio().addRoute(QStringLiteral("1011"), m_ringing->uri());
        m_bed->kamailio().addUser(QStringLiteral("2001"), QStringLiteral("pw2001"));
        m_bed->kamailio().addUser(QStringLiteral("2002"), QStringLiteral("pw2002"));
        m_bed->kamailio().addUser(QStringLiteral("1012"), QStringLiteral("pw1012"));
        m_bed->kamailio().addUser(QStringLiteral("1013"), QStringLiteral("pw1013"));
        QVERIFY(m_bed->start(m_standin.address()));
        QVERIFY(m_bed->signInAt(m_standin));
        QVERIFY(m_bed->registerSip());
    }
    void cleanupTestCase()
    {
        m_bed.reset();
        m_answering.reset();
        m_leaving.reset();
        m_busy.reset();
        m_ringing.reset();
    }
    void cleanup()
    {
        // No call outlives a test: closing the popup ends it.
        if (popup() && popup()->isVisible())
            popup()->close();
        if (g_SipPhone && !g_SipPhone->isIdle()) {
            g_SipPhone->requestHangup(LinphoneReasonDeclined);
            m_bed->waitFor([] { return g_SipPhone->isIdle(); });
        }
    }

    // Back resumes the caller, every time. The picker shows the directory the program holds: the
    // first opening loads it (this bed signs in without the main screen, which loads it otherwise),
    // later openings download nothing.
    void backFromThePickerResumesTheCaller()
    {
        const QString directoryPath = QStringLiteral("/api/mobile/getDirectories");
        auto caller = callFromSipp();
        QVERIFY(caller);
        int mark = 0;
        for (int opening = 1; opening <= 3; ++opening) {
            TransfereAddressView *picker = openPicker();
            QVERIFY(picker);
            QVERIFY(onCallProp("pauseSelected").toBool());
            QVERIFY(m_bed->waitFor([&] { return lastOfferedDirection(*caller) == QLatin1String("sendonly"); }));
            QCOMPARE(calls()->transfer(), CallSession::Transfer::Choosing);
            if (opening == 1) {
                QVERIFY(m_bed->waitFor([&] { return accountRequestsInFlight(m_bed->settings(), directoryPath) == 0; }));
                mark = m_standin.requestCount();
            }

            QVERIFY(QuickItems::click(picker, QStringLiteral("backButton")));
            expectResumed(*caller);
        }
        int downloads = 0;
        for (const LoggedRequest &request : m_standin.requests(mark))
            downloads += request.path == directoryPath;
        QCOMPARE(downloads, 0);
        hangUp(*caller);
    }

    void blindTransferToAColleague()
    {
        auto caller = callFromSipp();
        QVERIFY(caller);
        TransfereAddressView *picker = openPicker();
        QVERIFY(picker);
        // One number: the panel at once.
        QVERIFY(pick(picker, QStringLiteral("菅原"), QStringLiteral("菅原陽子")));
        QVERIFY(pickerShows(picker, "bSelected"));
        QVERIFY(!pickerShows(picker, "bShowPhonePicker"));

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Yes"));
        QVERIFY(QuickItems::click(picker, QStringLiteral("blindButton")));
        // The event loop runs meanwhile: the engine's answers reach the screens through it.
        QVERIFY2(m_bed->waitFor([&] { return !caller->isRunning(); }, 15000), qPrintable(caller->describe()));
        const QList<SipTraceMessage> refers = receivedRequests(*caller, QStringLiteral("REFER"));
        QCOMPARE(refers.size(), 1);
        const QString referTo = refers.first().header(QStringLiteral("Refer-To"));
        QVERIFY2(referTo.contains(QStringLiteral("sip:1008@")) && !referTo.contains(QStringLiteral("Replaces")),
                 qPrintable(referTo));
        QCOMPARE(receivedRequests(*caller, QStringLiteral("BYE")).size(), 1);
        // Our leg is released: the popup closes; a second later the main window names the colleague.
        QVERIFY(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }));
        QVERIFY(m_bed->waitFor([&] { return !answerer.seen().isEmpty(); }, 5000));
        QCOMPARE(answerer.seen().first().title, QStringLiteral("確認"));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("菅原陽子に転送しました   "));
        QCOMPARE(calls()->transfer(), CallSession::Transfer::None);
    }

    void unsendableBlindTransferKeepsTheCaller()
    {
        // The caller is slow to answer the hold that 転送 asks for: until it does, the call is neither
        // running nor held and cannot be handed over.
        auto caller = callFromSipp({{QStringLiteral("reinvite_answer_ms"), QStringLiteral("10000")}});
        QVERIFY(caller);
        TransfereAddressView *picker = openPicker(false);
        QVERIFY(picker);
        QVERIFY(pick(picker, QStringLiteral("菅原"), QStringLiteral("菅原陽子")));
        QVERIFY(g_SipPhone->currentCallHoldState() != 1);

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Yes"));
        QVERIFY(QuickItems::click(picker, QStringLiteral("blindButton")));
        QMessageBox *warning = nullptr;
        QVERIFY(m_bed->waitFor([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QLatin1String("transferFailedWarning") && widget->isVisible())
                    warning = qobject_cast<QMessageBox *>(widget);
            }
            return warning != nullptr;
        }));
        QCOMPARE(warning->text(), TransfereAddressView::kTransferFailed);
        QCOMPARE(warning->windowTitle(), QStringLiteral("エラー"));
        // The answer that brought the warning is the one that would have announced the transfer.
        QVERIFY(answerer.seen().isEmpty());
        warning->button(QMessageBox::Yes)->click();
        // The caller is still ours, held once the far end answers, and the picker stays to try again.
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->currentCallHoldState() == 1; }, 15000));
        QCOMPARE(receivedRequests(*caller, QStringLiteral("REFER")).size(), 0);
        QCOMPARE(receivedRequests(*caller, QStringLiteral("BYE")).size(), 0);
        QVERIFY(popup()->isVisible());
        QCOMPARE(popup()->currentPageName(), QStringLiteral("transferaddress"));

        g_SipPhone->requestHangup(LinphoneReasonDeclined);
        QVERIFY2(m_bed->waitFor([&] { return !caller->isRunning(); }, 15000), qPrintable(caller->describe()));
        QVERIFY(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }));
    }

    void attendedTransferToTheEnd()
    {
        auto caller = callFromSipp();
        QVERIFY(caller);
        const int invitesBefore = receivedRequests(*m_leaving, QStringLiteral("INVITE")).size();
        TransfereAddressView *picker = openPicker();
        QVERIFY(picker);
        // Two numbers: the chooser first; its tick takes the extension under the cursor.
        QVERIFY(pick(picker, QStringLiteral("遠藤"), QStringLiteral("遠藤聡")));
        QVERIFY(pickerShows(picker, "bShowPhonePicker"));
        QCOMPARE(picker->rootObject()->property("arrPhoneNumbers").toStringList().first(), QStringLiteral("1009"));
        QuickItems::find(picker, QStringLiteral("phoneTumbler"))->setProperty("currentIndex", 0);
        QQuickItem *chooser = QuickItems::find(picker, QStringLiteral("phonePicker"));
        QQuickItem *tick = chooser->findChild<QQuickItem *>(QStringLiteral("tickButton"));
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier,
                          tick->mapToScene(QPointF(tick->width() / 2, tick->height() / 2)).toPoint());
        QVERIFY(pickerShows(picker, "bSelected"));
        QCOMPARE(picker->rootObject()->property("curPhoneNumber").toString(), QStringLiteral("1009"));

        QVERIFY(QuickItems::click(picker, QStringLiteral("attendButton")));
        QVERIFY(m_bed->waitFor([this] { return popup()->currentPageName() == QLatin1String("transfer"); }, 15000));
        OnTransferView *page = popup()->onTransferView();
        QVERIFY(page);

        // The caller sees the hold; the colleague's INVITE carries the caller's unique id.
        QCOMPARE(lastOfferedDirection(*caller), QStringLiteral("sendonly"));
        QVERIFY(m_bed->waitFor([&] { return receivedRequests(*m_leaving, QStringLiteral("INVITE")).size() > invitesBefore; }));
        const SipTraceMessage invite = receivedRequests(*m_leaving, QStringLiteral("INVITE")).last();
        QCOMPARE(invite.header(QStringLiteral("x-unique-id")).trimmed(), kCallerUniqueId);
        QVERIFY(invite.header(QStringLiteral("To")).contains(QStringLiteral("遠藤聡")));

        // The running time once the colleague answered (転送発信中 while it rings: the cancel case).
        QVERIFY(m_bed->waitFor([&] { return page->statusText().contains(kTargetTalking); }));
        QVERIFY(m_bed->waitFor([&] { return !page->labelTexts().first().isEmpty(); }));
        QCOMPARE(page->labelTexts(), (QStringList{"遠藤聡", "情報システム部", "1009"}));
        QCOMPARE(page->rootObject()->property("mainLabel").toString(), QStringLiteral("遠藤聡"));
        QVERIFY(Screenshots::saveBothSchemes(page, QStringLiteral("transfer_in_progress"), m_bed->window(),
                                             CallScreenBed::kShotSettleMs));

        // 転送: REFER with Replaces naming the consultation dialog; the caller's leg ends here, the
        // colleague's leg when the colleague ends it; the popup closes and the message names the colleague.
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Yes"));
        QVERIFY(QuickItems::click(page, QStringLiteral("transferButton")));
        // The event loop runs meanwhile: the engine's answers reach the screens through it.
        QVERIFY2(m_bed->waitFor([&] { return !caller->isRunning(); }, 15000), qPrintable(caller->describe()));
        const QList<SipTraceMessage> refers = receivedRequests(*caller, QStringLiteral("REFER"));
        QCOMPARE(refers.size(), 1);
        const QString referTo = QUrl::fromPercentEncoding(refers.first().header(QStringLiteral("Refer-To")).toUtf8());
        QVERIFY2(referTo.contains(QStringLiteral("1009@")) && referTo.contains(QStringLiteral("Replaces="))
                     && referTo.contains(invite.header(QStringLiteral("Call-ID")).trimmed()),
                 qPrintable(referTo));
        QCOMPARE(receivedRequests(*caller, QStringLiteral("BYE")).size(), 1);
        // The caller is never resumed while it is handed over.
        QCOMPARE(lastOfferedDirection(*caller), QStringLiteral("sendonly"));
        QVERIFY(m_bed->waitFor([&] { return !answerer.seen().isEmpty(); }, 5000));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("遠藤聡に転送しました   "));
        QVERIFY(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }, 15000));
        QVERIFY(!page->hasCallTimer());
    }

    void attendedTransferJoinsTheFarEnds()
    {
        LinphonecPeer caller(QStringLiteral("2002"), QStringLiteral("pw2002"));
        LinphonecPeer colleague(QStringLiteral("1012"), QStringLiteral("pw1012"));
        colleague.setAutoAnswer(true);
        QVERIFY2(caller.start(m_bed->kamailio()), qPrintable(tailOf(caller)));
        QVERIFY2(colleague.start(m_bed->kamailio()), qPrintable(tailOf(colleague)));
        QVERIFY(caller.command(QStringLiteral("call ") + m_bed->kamailio().uri(QString::fromLatin1(CallScreenBed::kUser))));
        answer();

        OnTransferView *page = consult(QStringLiteral("和田"), QStringLiteral("和田陸"));
        QVERIFY(page);
        QVERIFY(m_bed->waitFor([&] { return page->statusText().contains(kTargetTalking); }));
        // The caller sees the hold; the colleague talks to us.
        QVERIFY2(caller.waitForOutput(QStringLiteral("Call 1 has been paused by"), 10000), qPrintable(tailOf(caller)));
        QVERIFY2(colleague.waitForOutput(QStringLiteral("Call 1 with <?sip:1001@\\S+ connected"), 10000),
                 qPrintable(tailOf(colleague)));

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Yes"));
        QVERIFY(QuickItems::click(page, QStringLiteral("transferButton")));
        // The caller follows the REFER: a call to the colleague that replaces our consultation call;
        // the colleague's phone takes it and both media streams run between the two of them.
        QVERIFY2(caller.waitForOutput(QStringLiteral("Call 2 to <?sip:1012@[^ ]*Replaces=[^ ]* in progress"), 15000),
                 qPrintable(tailOf(caller)));
        QVERIFY2(caller.waitForOutput(QStringLiteral("Media streams established with <?sip:1012@[^ ]* for call 2"), 15000),
                 qPrintable(tailOf(caller)));
        QVERIFY2(colleague.waitForOutput(QStringLiteral("Media streams established with <?sip:2002@\\S+ for call 2"), 15000),
                 qPrintable(tailOf(colleague)));
        // Our two calls end: the popup closes and the message names the colleague.
        QVERIFY(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }, 15000));
        QVERIFY2(colleague.waitForOutput(QStringLiteral("Call 1 with <?sip:1001@\\S+ ended"), 10000),
                 qPrintable(tailOf(colleague)));
        QVERIFY(m_bed->waitFor([&] { return !answerer.seen().isEmpty(); }, 5000));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("和田陸に転送しました   "));
        // The caller's first call (to us) ends with our BYE, which its process reads in its own time.
        QVERIFY2(caller.waitForOutput(QStringLiteral("Call 1 with <?sip:1001@\\S+ ended"), 10000), qPrintable(tailOf(caller)));

        // The far ends still talk to each other, and only to each other.
        const QString callerCalls = callsOf(caller);
        QVERIFY2(callerCalls.contains(QRegularExpression(QStringLiteral("\\n2 +\\| <?sip:1012@[^|]*\\| StreamsRunning"))),
                 qPrintable(callerCalls));
        QVERIFY2(!callerCalls.contains(QRegularExpression(QStringLiteral("\\n1 +\\|"))), qPrintable(callerCalls));
        const QString colleagueCalls = callsOf(colleague);
        QVERIFY2(colleagueCalls.contains(QRegularExpression(QStringLiteral("\\n2 +\\| <?sip:2002@[^|]*\\| StreamsRunning"))),
                 qPrintable(colleagueCalls));
        QVERIFY2(!colleagueCalls.contains(QRegularExpression(QStringLiteral("\\n1 +\\|"))), qPrintable(colleagueCalls));
    }

    // A colleague's phone that does not act on Replaces (baresip) takes the caller's call as a new one.
    // Once the caller reports the transfer done, our consultation leg is ended too: no call is left on
    // this phone showing 転送先通話中.
    void attendedTransferToAPhoneWithoutReplaces()
    {
        LinphonecPeer caller(QStringLiteral("2002"), QStringLiteral("pw2002"));
        BaresipPeer colleague(QStringLiteral("1013"), QStringLiteral("pw1013"));
        colleague.setAutoAnswer(true);
        QVERIFY2(caller.start(m_bed->kamailio()), qPrintable(tailOf(caller)));
        QVERIFY2(colleague.start(m_bed->kamailio()), qPrintable(colleague.describe()));
        QVERIFY(caller.command(QStringLiteral("call ") + m_bed->kamailio().uri(QString::fromLatin1(CallScreenBed::kUser))));
        answer();

        OnTransferView *page = consult(QStringLiteral("道明寺"), QStringLiteral("道明寺美咲"));
        QVERIFY(page);
        QVERIFY(m_bed->waitFor([&] { return page->statusText().contains(kTargetTalking); }));

        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Yes"));
        QVERIFY(QuickItems::click(page, QStringLiteral("transferButton")));
        // The caller calls the colleague, who answers it as a second call.
        QVERIFY2(caller.waitForOutput(QStringLiteral("Call 2 to <?sip:1013@[^ ]*Replaces=[^ ]* in progress"), 15000),
                 qPrintable(tailOf(caller)));
        // Both of our legs end once the caller reports the transfer done: the popup closes, the
        // message names the colleague, and the colleague's phone sees our call closed.
        QVERIFY2(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }, 15000),
                 qPrintable(colleague.describe()));
        QVERIFY(m_bed->waitFor([&] { return !answerer.seen().isEmpty(); }, 5000));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("道明寺美咲に転送しました   "));
        QVERIFY2(colleague.waitForCallClosed(10000), qPrintable(colleague.describe()));
        QVERIFY(!page->hasCallTimer());
    }

    // The caller refuses the REFER, or reports that the transfer failed: no confirmation, a warning
    // that says so, the caller resumed and the consultation call left for the user; キャンセル then
    // ends the consultation call and leaves the caller talking.
    void failedAttendedTransferBringsTheCallerBack_data()
    {
        QTest::addColumn<QString>("referRefused");
        QTest::addColumn<QString>("referResult");

        QTest::newRow("REFER refused") << "1" << "200 OK";
        QTest::newRow("NOTIFY reports a failure") << "0" << "503 Service Unavailable";
    }
    void failedAttendedTransferBringsTheCallerBack()
    {
        QFETCH(QString, referRefused);
        QFETCH(QString, referResult);
        auto caller = callFromSipp({{QStringLiteral("refer_refused"), referRefused}},
                                   {{QStringLiteral("refer_result"), referResult}});
        QVERIFY(caller);
        OnTransferView *page = consult(QStringLiteral("菅原"), QStringLiteral("菅原陽子"));
        QVERIFY(page);
        QVERIFY(m_bed->waitFor([&] { return page->statusText().contains(kTargetTalking); }));
        const int byesBefore = receivedRequests(*m_answering, QStringLiteral("BYE")).size();
        const int invitesBefore = receivedRequests(*caller, QStringLiteral("INVITE")).size();

        // Every box that comes up is answered and recorded: the warning, and a confirmation if one came.
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("&Yes"), 5);
        QVERIFY(QuickItems::click(page, QStringLiteral("transferButton")));
        QVERIFY(m_bed->waitFor([&] { return !answerer.seen().isEmpty(); }));
        QCOMPARE(answerer.seen().first().title, QStringLiteral("エラー"));
        QCOMPARE(answerer.seen().first().text, OnTransferView::kTransferFailed);
        // The caller is back (a resume offer after the hold); the colleague's call stays.
        QVERIFY(m_bed->waitFor([&] { return receivedRequests(*caller, QStringLiteral("INVITE")).size() > invitesBefore
                                        && lastOfferedDirection(*caller) == QLatin1String("sendrecv"); }));
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->currentCallHoldState() == 0; }));
        CallScreenBed::spin(1500);
        QVERIFY(!announcedATransfer(answerer));
        QCOMPARE(receivedRequests(*caller, QStringLiteral("BYE")).size(), 0);
        QCOMPARE(receivedRequests(*m_answering, QStringLiteral("BYE")).size(), byesBefore);
        QCOMPARE(popup()->currentPageName(), QStringLiteral("transfer"));
        QCOMPARE(calls()->transfer(), CallSession::Transfer::Failed);

        // キャンセル ends the consultation call only; the caller goes on talking, not held again.
        const int invitesResumed = receivedRequests(*caller, QStringLiteral("INVITE")).size();
        QVERIFY(QuickItems::click(page, QStringLiteral("cancelButton")));
        QVERIFY(m_bed->waitFor([&] { return receivedRequests(*m_answering, QStringLiteral("BYE")).size() == byesBefore + 1; }));
        QVERIFY(m_bed->waitFor([this] { return popup()->currentPageName() == QLatin1String("oncall"); }));
        CallScreenBed::spin(500);
        QCOMPARE(receivedRequests(*caller, QStringLiteral("INVITE")).size(), invitesResumed);
        QCOMPARE(g_SipPhone->currentCallHoldState(), 0);
        QCOMPARE(calls()->transfer(), CallSession::Transfer::None);
        QVERIFY(!announcedATransfer(answerer));
        hangUp(*caller);
    }

    // A call that begins to ring while the page of an earlier transfer still exists is not the page's:
    // closing the window ends the page's own consultation call only, and the ringing call is declined
    // once, by the in-call page, as a close while ringing always is.
    void anEarlierTransferPageLeavesANewCallAlone()
    {
        auto first = callFromSipp();
        QVERIFY(first);
        OnTransferView *page = consult(QStringLiteral("菅原"), QStringLiteral("菅原陽子"));
        QVERIFY(page);
        QVERIFY(m_bed->waitFor([&] { return page->statusText().contains(kTargetTalking); }));
        QVERIFY(QuickItems::click(page, QStringLiteral("cancelButton")));
        expectResumed(*first);
        hangUp(*first);
        QVERIFY(popup()->onTransferView() == page); // the page stays until the next transfer

        // A new call rings; the transfer page's close step leaves it alone.
        auto second = std::make_unique<SippPeer>(QStringLiteral("uac_incoming_call.xml"));
        second->setService(QString::fromLatin1(CallScreenBed::kUser));
        second->setRemote(m_bed->kamailio().port());
        second->setTimeoutSeconds(120);
        QVERIFY(second->start());
        QVERIFY(m_bed->waitFor([this] { return popup()->isVisible() && onCallProp("isBlinking").toBool(); }));
        QVERIFY(!page->windowClosed());
        CallScreenBed::spin(500);
        QVERIFY(g_SipPhone->isIncomingRinging());
        QVERIFY(second->isRunning());

        // Answered, it is an ordinary call.
        QVERIFY(QuickItems::click(onCall(), QStringLiteral("answerButton")));
        QVERIFY(m_bed->waitFor([this] { return onCallProp("callStatus").toString().startsWith(QStringLiteral("通話中 ")); }));
        hangUp(*second);
        QCOMPARE(second->trace().receivedStatusCodes().count(603), 0);
    }

    void cancelOrRefusalResumesTheCaller_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cancelAt"); // the status at which キャンセル is pressed; empty: refused

        QTest::newRow("キャンセル while the colleague talks") << "菅原" << "菅原陽子" << "転送先通話中";
        QTest::newRow("キャンセル while it rings") << "佐々木" << "佐々木洋平" << "転送発信中";
        QTest::newRow("the colleague is busy") << "三浦" << "三浦修" << "";
    }
    void cancelOrRefusalResumesTheCaller()
    {
        QFETCH(QString, search);
        QFETCH(QString, name);
        QFETCH(QString, cancelAt);

        auto caller = callFromSipp();
        QVERIFY(caller);
        TransfereAddressView *picker = openPicker();
        QVERIFY(picker);
        QVERIFY(pick(picker, search, name));
        QVERIFY(QuickItems::click(picker, QStringLiteral("attendButton")));
        if (!cancelAt.isEmpty()) {
            QVERIFY(m_bed->waitFor([this] { return popup()->currentPageName() == QLatin1String("transfer"); }, 15000));
            OnTransferView *page = popup()->onTransferView();
            QVERIFY(m_bed->waitFor([&] { return page->statusText().startsWith(cancelAt); }));
            QVERIFY(m_bed->waitFor([&] { return page->rootObject()->property("mainLabel").toString() == name; }));
            QVERIFY(QuickItems::click(page, QStringLiteral("cancelButton")));
        }
        expectResumed(*caller);
        QCOMPARE(g_SipPhone->snapshot().transfer.handle, quint64(0));
        hangUp(*caller);
    }

    void callerLeavesDuringTheConsultation()
    {
        BaresipPeer caller(QStringLiteral("2001"), QStringLiteral("pw2001"));
        QVERIFY2(caller.start(m_bed->kamailio()), qPrintable(caller.describe()));
        QVERIFY(caller.command(QStringLiteral("dial"), m_bed->kamailio().uri(QString::fromLatin1(CallScreenBed::kUser)))
                    .value(QStringLiteral("ok")).toBool());
        answer();
        OnTransferView *page = consult(QStringLiteral("菅原"), QStringLiteral("菅原陽子"));
        QVERIFY(page);
        QVERIFY(m_bed->waitFor([&] { return page->statusText().contains(kTargetTalking); }));
        const int byesBefore = receivedRequests(*m_answering, QStringLiteral("BYE")).size();

        QVERIFY(caller.command(QStringLiteral("hangup")).value(QStringLiteral("ok")).toBool());
        QMessageBox *warning = nullptr;
        QVERIFY(m_bed->waitFor([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                    warning = box;
            }
            return warning != nullptr;
        }));
        QCOMPARE(warning->windowTitle(), QStringLiteral("エラー"));
        QCOMPARE(warning->text(), OnTransferView::kCallerLeft);
        QCOMPARE(warning->icon(), QMessageBox::Warning);
        // The page stays, with the consultation call.
        CallScreenBed::spin(500);
        QCOMPARE(popup()->currentPageName(), QStringLiteral("transfer"));
        QVERIFY(g_SipPhone->snapshot().transfer.handle != 0);
        warning->button(QMessageBox::Yes)->click();

        // キャンセル ends the consultation: the line is free and the popup closes.
        QVERIFY(QuickItems::click(page, QStringLiteral("cancelButton")));
        QVERIFY(m_bed->waitFor([&] { return receivedRequests(*m_answering, QStringLiteral("BYE")).size() > byesBefore; }));
        QVERIFY(m_bed->waitFor([this] { return g_SipPhone->isIdle() && !popup()->isVisible(); }));
    }

    // A reload while the picker is open during a call (the reload link, 再試行 or the menu, which all
    // end in the directory's reload): the picker keeps listing the held directory, never blank and
    // without the busy indicator, until the new one (1 500 entries, prepared off the GUI thread) is
    // swapped in; then it lists the new one. Neither the reload nor the openings around it download
    // the directory more than once.
    void reloadDuringACallSwapsIn()
    {
        const QString directoryPath = QStringLiteral("/api/mobile/getDirectories");
        auto caller = callFromSipp();
        QVERIFY(caller);
        TransfereAddressView *picker = openPicker();
        QVERIFY(picker);
        Directory *directory = m_bed->window()->directory();
        QVERIFY(m_bed->waitFor([directory] { return !directory->busy(); }, 20000));
        const int shownBefore = picker->contacts()->rowCount();
        QCOMPARE(shownBefore, 300);

        m_standin.control(QStringLiteral("directory"), {{"count", 1500}});
        const int mark = m_standin.requestCount();
        int fewest = shownBefore;
        bool busyShown = false;
        int resets = 0;
        const auto look = [&] {
            fewest = qMin(fewest, picker->contacts()->rowCount());
            busyShown = busyShown || pickerShows(picker, "showprogressBar")
                || !picker->rootObject()->property("err_string").toString().isEmpty();
        };
        QTimer sampler;
        sampler.setInterval(1);
        connect(&sampler, &QTimer::timeout, this, look);
        QMetaObject::Connection onReset = connect(picker->contacts(), &QAbstractItemModel::modelReset, this, [&] {
            ++resets;
            look();
        });
        sampler.start();
        directory->reload();
        QVERIFY(directory->busy());
        QCOMPARE(directory->state(), Directory::State::Loaded);
        QVERIFY(m_bed->waitFor([directory] { return !directory->busy(); }, 30000));
        sampler.stop();
        disconnect(onReset);

        QCOMPARE(directory->state(), Directory::State::Loaded);
        QCOMPARE(picker->contacts()->rowCount(), 1500);
        QCOMPARE(fewest, shownBefore);
        QVERIFY(!busyShown);
        QVERIFY(resets >= 1);
        QCOMPARE(popup()->currentPageName(), QStringLiteral("transferaddress"));
        QVERIFY(Screenshots::save(picker, QStringLiteral("transferpicker_after_reload")));
        int downloads = 0;
        for (const LoggedRequest &request : m_standin.requests(mark))
            downloads += request.path == directoryPath;
        QCOMPARE(downloads, 75); // one load of 1 500 entries

        // Back and 転送 again: the new directory at once, nothing downloaded.
        const int again = m_standin.requestCount();
        QVERIFY(QuickItems::click(picker, QStringLiteral("backButton")));
        expectResumed(*caller);
        picker = openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->contacts()->rowCount(), 1500);
        for (const LoggedRequest &request : m_standin.requests(again))
            QVERIFY(request.path != directoryPath);

        // The company as the other tests know it.
        m_standin.control(QStringLiteral("directory"), {{"count", 300}});
        directory->reload();
        QVERIFY(m_bed->waitFor([directory] { return !directory->busy(); }, 30000));
        QCOMPARE(picker->contacts()->rowCount(), 300);
        QVERIFY(QuickItems::click(picker, QStringLiteral("backButton")));
        expectResumed(*caller);
        hangUp(*caller);
    }
};

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"

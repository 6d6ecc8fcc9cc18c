// A number of the company directory dialled from the keypad after a sign-in: the directory comes from
// the stand-in the normal way (the main screen's address book loads it), and the INVITE that sipp
// receives through kamailio carries the entry's name and department.
#include "callscreenbed.h"
#include "sipppeer.h"
#include "standinserver.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "platform/themesource.h"
#include "session/directory.h"
#include "sip/sipphone.h"
#include "views/calls/dialerview.h"
#include "views/calls/oncallview.h"

#include <QQuickItem>
#include <QTest>

// QTest runs the private slots in the order they are declared, so
// keypadNumberCarriesDirectoryNameAndDepartment depends on m_colleague, which only
// mainScreenLoadsTheDirectory fills in.
class TestDirectoryDial : public QObject {
    Q_OBJECT

    StandinServer m_standin;
    std::unique_ptr<SippPeer> m_farEnd;
    std::unique_ptr<CallScreenBed> m_bed;
    // Stays default-constructed until the directory test finds the entry with extension 1006; the
    // dial test builds its expected name and organization from it.
    DirectoryEntry m_colleague;

    // Returns the newest INVITE in the far end's trace; its startLine is empty while none has
    // arrived, which the dial test polls on.
    SipTraceMessage lastInvite() const { return m_farEnd->trace().lastReceivedRequest(QStringLiteral("INVITE")); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_standin.startTrusted(&error), qPrintable(error));
        ThemeSource::setOverride(false);

        // The sixth colleague of the stand-in's company has extension 1006.
        m_farEnd = std::make_unique<SippPeer>(QStringLiteral("uas_answer.xml"));
        // Must match the route added on kamailio below, so that an INVITE for 1006 is sent on to
        // this peer.
        m_farEnd->setService(QStringLiteral("1006"));
        m_farEnd->setTimeoutSeconds(300);
        QVERIFY2(m_farEnd->start(), qPrintable(m_farEnd->describe()));
        m_bed = std::make_unique<CallScreenBed>();
        m_bed->kamailio().addRoute(QStringLiteral("1006"), m_farEnd->uri());
        QVERIFY(m_bed->start(m_standin.address()));
        QVERIFY(m_bed->signInAt(m_standin));
        QVERIFY(m_bed->registerSip());
        m_bed->setOutboundNumbers({"0501110001"}, {"代表受付"}, "0501110001");
    }
    void cleanupTestCase()
    {
        // Destroyed in the reverse order of creation: the bed goes before the far end it routes
        // calls to.
        m_bed.reset();
        m_farEnd.reset();
    }

    // The main screen after the sign-in loads the directory.
    void mainScreenLoadsTheDirectory()
    {
        Directory *directory = m_bed->window()->directory();
        // Empty before updateMainView, so a list that fills afterwards shows that the main
        // screen's load produced it, not the sign-in.
        QVERIFY(directory->entries().isEmpty());
        m_bed->window()->updateMainView();
        QVERIFY(m_bed->waitFor([&] { return directory->state() == Directory::State::Loaded; }, 20000));
        // If several entries list 1006, the last one wins; if none does, familyName stays empty
        // and the check below fails.
        for (const DirectoryEntry &entry : directory->entries()) {
            if (entry.phoneNumbers.contains(QStringLiteral("1006")))
                m_colleague = entry;
        }
        QVERIFY(!m_colleague.familyName.isEmpty());
        QVERIFY(!m_colleague.sublabel.isEmpty());
    }

    void keypadNumberCarriesDirectoryNameAndDepartment()
    {
        m_bed->window()->change_to_dialerView();
        DialerView *dialer = m_bed->popup()->dialerView();
        QVERIFY(dialer && dialer->rootObject());
        QApplication::setActiveWindow(m_bed->popup());
        dialer->setFocus(Qt::OtherFocusReason);
        // Each character of "1006" becomes one key click on the focused dialer, then Return places
        // the call.
        for (const char key : QByteArray("1006"))
            QTest::keyClick(dialer, key);
        QTest::keyClick(dialer, Qt::Key_Return);
        QVERIFY(m_bed->waitFor([&] { return !lastInvite().startLine.isEmpty(); }, 15000));

        const SipTraceMessage invite = lastInvite();
        // The family name followed directly by the given name, with no separator; the To header
        // and the in-call label must both contain exactly this.
        const QString name = m_colleague.familyName + m_colleague.givenName;
        QVERIFY2(invite.header(QStringLiteral("To")).contains(name), qPrintable(invite.header(QStringLiteral("To"))));
        QVERIFY2(!invite.header(QStringLiteral("To")).contains(QStringLiteral("不明")), qPrintable(invite.header("To")));
        QCOMPARE(invite.header(QStringLiteral("organization")), m_colleague.sublabel);

        // The in-call page names the colleague too.
        PopupWindow *popup = m_bed->popup();
        QVERIFY(m_bed->waitFor([&] {
            // onCallView() is null until the call page exists, so it is checked before its root
            // object is read.
            return popup->onCallView() && popup->onCallView()->rootObject()->property("mainLabel").toString() == name;
        }));
        popup->onCallView()->slot_hangupbutton_click();
        // Waits for the phone to go idle after the hang-up, so the run ends with no call in
        // progress.
        QVERIFY(m_bed->waitFor([] { return g_SipPhone->isIdle(); }));
    }
};

QTEST_MAIN(TestDirectoryDial)
#include "tst_directorydial.moc"

// ctest-resource-lock: program-instance
// A link handed over by a second start places a real call: the running program, registered at
// kamailio, sends the INVITE to the far end (sipp); the second start exits 0 (xdg-open reports
// success); a dial link during that call is refused. A link given to the program's first start is
// carried out once the program has registered, and its call window draws on a real display.
#include "enginefixture.h"
#include "kamailioserver.h"
#include "programinstance.h"
#include "sipppeer.h"
#include "sipmessagetrace.h"
#include "virtualdisplay.h"

#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestLinkDial : public QObject {
    Q_OBJECT

    // The program's data, signed in with SIP account 1001 at kamailio.
    static bool signedIn(const ProgramInstall &install, const KamailioServer &kamailio)
    {
        const QString dataDir = install.programDir() + QStringLiteral("/data");
        if (!QDir().mkpath(dataDir + QStringLiteral("/logs")))
            return false;
        QFile rc(dataDir + QStringLiteral("/linphonerc"));
        if (!rc.open(QIODevice::WriteOnly) || rc.write(EngineFixture::loopbackLinphonerc()) < 0)
            return false;
        SettingsStore settings(dataDir + QStringLiteral("/sftpdata"));
        settings.save_accounts({{SettingKeys::termsAlert, "true"},
                                {SettingKeys::accountLogin, "true"},
                                {SettingKeys::appVersion, "1.1.8"},
                                {SettingKeys::accountName, "受付"},
                                {SettingKeys::sipAccountName, "1001"},
                                {SettingKeys::sipAccountPw, "secret1001"},
                                {SettingKeys::sipServerAddr, "127.0.0.1"},
                                {SettingKeys::sipPortNumber, QString::number(kamailio.port())}});
        return true;
    }
    static int invites(const SippPeer &farEnd)
    {
        int count = 0;
        for (const SipTraceMessage &message : farEnd.trace().received())
            count += message.isRequest(QStringLiteral("INVITE"));
        return count;
    }

    // The share of black pixels in the window's area of the screen, as the user sees it; -1 when the
    // screen could not be read.
    static double blackShare(const VirtualDisplay &display, const QString &window, const QString &file)
    {
        const QString info = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        auto value = [&](const char *name) {
            const QRegularExpressionMatch match = QRegularExpression(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        const QRect area(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
        const QImage screen = display.grab(file);
        if (screen.isNull() || area.width() <= 0 || area.height() <= 0)
            return -1;
        const QImage image = screen.copy(area).convertToFormat(QImage::Format_RGB32);
        qint64 black = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                black += (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x])) < 16;
        }
        return double(black) / (qint64(image.width()) * image.height());
    }

    // 1001 registered at kamailio, signed in; 0312345678 routed to a far end (sipp) that answers and
    // hangs up after hangupAfterMs.
    struct CallBed {
        explicit CallBed(int hangupAfterMs) : farEnd(QStringLiteral("uas_answer.xml"))
        {
            kamailio.addUser(QStringLiteral("1001"), QStringLiteral("secret1001"));
            farEnd.setService(QStringLiteral("0312345678"));
            farEnd.setVar(QStringLiteral("hangup_after_ms"), QString::number(hangupAfterMs));
        }
        bool start()
        {
            if (!farEnd.start())
                return (error = farEnd.describe()), false;
            kamailio.addRoute(QStringLiteral("0312345678"), farEnd.uri());
            if (!kamailio.start())
                return (error = kamailio.describe()), false;
            if (!install.isValid() || !signedIn(install, kamailio))
                return (error = QStringLiteral("the program's install or its signed-in data failed")), false;
            return true;
        }
        KamailioServer kamailio;
        SippPeer farEnd;
        ProgramInstall install;
        QString error;
    };

private Q_SLOTS:
    // As a click on a tel: link does with the program closed: the program starts with the link, signs
    // in (stored) and registers, and then places the call, once.
    void firstStartLinkIsPlacedOnceRegistered()
    {
        CallBed bed(1000);
        QVERIFY2(bed.start(), qPrintable(bed.error));
        SippPeer &farEnd = bed.farEnd;
        ProgramInstall &install = bed.install;

        ProgramInstance program(install);
        QVERIFY(program.start({QStringLiteral("tel:0312345678")}));
        QVERIFY2(waitForLog(install, QRegularExpression("\\[MainWindow\\] start link kept until signed in and registered: tel:0312345678"), 20000),
                 qPrintable(install.readLog()));
        QVERIFY2(waitForLog(install, QRegularExpression("\\[registration_state_changed\\] Registration successful"), 20000),
                 qPrintable(install.readLog()));
        QTRY_COMPARE_WITH_TIMEOUT(invites(farEnd), 1, 20000);
        const SipTraceMessage invite = farEnd.trace().firstReceivedRequest(QStringLiteral("INVITE"));
        QVERIFY2(invite.startLine.startsWith(QStringLiteral("INVITE sip:0312345678@")), qPrintable(invite.startLine));
        QVERIFY(install.readLog().contains(QStringLiteral("[MainWindow] start link carried out: tel:0312345678")));
        // The far end hangs up after a second; the link is not placed again.
        QVERIFY(farEnd.waitForFinished(20000));
        QTest::qWait(1000);
        QCOMPARE(invites(farEnd), 1);
        QVERIFY(program.isRunning());
        program.stop();
    }

    // On an X display with a window manager (the xcb platform, the program's own rendering): the call
    // window that a start link opens draws its page over the main window, and so does the main window.
    void linkCallWindowDrawsOnADisplay()
    {
        VirtualDisplay display;
        QVERIFY2(display.start(), qPrintable(display.error()));
        QVERIFY2(display.startWindowManager(), qPrintable(display.error()));
        CallBed bed(15000);
        QVERIFY2(bed.start(), qPrintable(bed.error));
        SippPeer &farEnd = bed.farEnd;
        ProgramInstall &install = bed.install;

        ProgramInstance program(install);
        program.useDisplay(display.name());
        QVERIFY(program.start({QStringLiteral("tel:0312345678")}));
        QTRY_COMPARE_WITH_TIMEOUT(invites(farEnd), 1, 30000);
        // Both windows mapped (the main window and the call window), then time to draw.
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT((windows = display.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                                   QStringLiteral("--pid"), QString::number(program.pid())})
                                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                                             .size() == 2,
                                 20000);
        QTest::qWait(2000);
        QTemporaryDir shots;
        shots.setAutoRemove(false); // the screen as it was, for a look after a failure
        for (const QString &window : std::as_const(windows)) {
            const QString file = shots.filePath(window + QStringLiteral(".png"));
            const double black = blackShare(display, window, file);
            QVERIFY2(black >= 0, qPrintable(QStringLiteral("the screen was not read (%1)").arg(file)));
            QVERIFY2(black < 0.5, qPrintable(QStringLiteral("window %1 is %2 % black: %3").arg(window).arg(black * 100, 0, 'f', 1).arg(file)));
        }
        shots.setAutoRemove(true);
        program.stop();
    }

    void secondStartLinkReachesTheFarEnd()
    {
        KamailioServer kamailio;
        kamailio.addUser(QStringLiteral("1001"), QStringLiteral("secret1001"));
        SippPeer farEnd(QStringLiteral("uas_answer.xml"));
        farEnd.setService(QStringLiteral("123"));
        QVERIFY2(farEnd.start(), qPrintable(farEnd.describe()));
        kamailio.addRoute(QStringLiteral("123"), farEnd.uri());
        QVERIFY2(kamailio.start(), qPrintable(kamailio.describe()));

        ProgramInstall install;
        QVERIFY(install.isValid());
        QVERIFY(signedIn(install, kamailio));

        ProgramInstance running(install);
        QVERIFY(running.start());
        QVERIFY2(waitForLog(install, QRegularExpression("\\[main\\]argc: 1"), 20000), qPrintable(install.readLog()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.runtimeDir() + QStringLiteral("/RedavUVServer")), 20000);
        // Registered: the engine logs the state change with the account name.
        QVERIFY2(waitForLog(install, QRegularExpression("\\[registration_state_changed\\] Registration successful"), 20000), qPrintable(install.readLog()));

        ProgramInstance second(install);
        QVERIFY(second.start({QStringLiteral("tel:1-2-3")}));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0); // the running program has the link

        QTRY_VERIFY_WITH_TIMEOUT(!farEnd.trace().firstReceivedRequest(QStringLiteral("INVITE")).startLine.isEmpty(), 20000);
        const SipTraceMessage invite = farEnd.trace().firstReceivedRequest(QStringLiteral("INVITE"));
        QVERIFY2(invite.startLine.startsWith(QStringLiteral("INVITE sip:123@")), qPrintable(invite.startLine));

        // While that call is up, another dial link is refused and logged.
        ProgramInstance third(install);
        QVERIFY(third.start({QStringLiteral("sip:456")}));
        QVERIFY(third.waitForFinished(30000));
        QVERIFY2(waitForLog(install, QRegularExpression("\\[redavUVClineProtocol\\] curcall is not end"), 10000),
                 qPrintable(install.readLog().right(2000)));
        QCOMPARE(third.exitCode(), 0); // delivered, although not dialled
        QCOMPARE(invites(farEnd), 1);
        running.stop();
    }
};

QTEST_GUILESS_MAIN(TestLinkDial)
#include "tst_linkdial.moc"

// ctest-resource-lock: program-instance
// Start-up and the instance hand-over with real processes of the program.
#include "programinstance.h"
#include "residentmemory.h"
#include "virtualdisplay.h"

#include "base/instancenames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramInstall> m_install;
    std::unique_ptr<ProgramInstance> m_first;

    QString socketPath() const { return m_install->runtimeDir() + QStringLiteral("/RedavUVServer"); }

    // A second start with these arguments; returns its exit code.
    int secondStart(const QStringList &arguments)
    {
        ProgramInstance second(*m_install);
        if (!second.start(arguments) || !second.waitForFinished(30000))
            return -100;
        return second.exitCode();
    }

    // How many pixels of the display are not black: the window has been drawn once there are many.
    static int drawnPixels(const VirtualDisplay &display, const QString &file)
    {
        const QImage image = display.grab(file);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += (image.pixel(x, y) & 0xffffff) != 0;
        return drawn;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_install = std::make_unique<ProgramInstall>();
        QVERIFY(m_install->isValid());
        m_first = std::make_unique<ProgramInstance>(*m_install);
        QVERIFY(m_first->start());
        QVERIFY2(waitForLog(*m_install, QRegularExpression("\\[main\\]argc: 1"), 20000), qPrintable(m_install->readLog()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath()), 20000);
    }

    void socketIsPrivateToTheUser()
    {
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(socketPath()) & others, QFile::Permissions());
    }

    // A second start whose link the running instance took exits 0 (xdg-open then reports success).
    void linkFromSecondStartReachesTheRunningInstance()
    {
        QCOMPARE(secondStart({"vantuai://reload_history"}), 0);
        QVERIFY(waitForLog(*m_install, QRegularExpression("\\[main\\] client send message:vantuai://reload_history\\n"), 10000));
        QVERIFY(waitForLog(*m_install, QRegularExpression("\\] vantuai://reload_history\\n"), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_first->standardOutput().contains("redavuv://reload_history\n"), 10000);
        QVERIFY(m_first->isRunning());
    }

    // A tel: link clicked while the program runs: xdg-open starts the program's desktop entry, which
    // hands the link over; xdg-open reports success (it says "action failed", exit 4, when the
    // handler exits non-zero).
    void xdgOpenOfALinkSucceeds()
    {
        QProcessEnvironment env = m_install->environment();
        const QString applications = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        QFile entry(applications + QStringLiteral("/vantuai-test.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=vantuai test\nExec=%1 %u\n"
                                   "MimeType=x-scheme-handler/tel;\n").arg(m_install->executable()).toUtf8());
        entry.close();
        // xdg-open asks the desktop's handler only where there is a display; the program itself runs
        // offscreen and never opens it.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":vantuai-test"));
        QProcess xdg;
        xdg.setProcessEnvironment(env);
        xdg.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("vantuai-test.desktop"),
                                              QStringLiteral("x-scheme-handler/tel")});
        QVERIFY(xdg.waitForFinished(20000));
        QCOMPARE(xdg.exitCode(), 0);
        const int received = m_install->readLog().count(QStringLiteral("] tel:0312345678\n"));
        xdg.start(QStringLiteral("xdg-open"), {QStringLiteral("tel:0312345678")});
        QVERIFY(xdg.waitForFinished(60000));
        QCOMPARE(xdg.exitCode(), 0);
        QVERIFY(waitForLog(*m_install, QRegularExpression("\\[main\\] client send message:tel:0312345678\\n"), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count(QStringLiteral("] tel:0312345678\n")) > received, 10000);
        QVERIFY(m_first->isRunning());
    }

    void runningInstanceAnswersOk()
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("vantuai:reload_contacts");
        socket.flush();
        QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() >= 2, 10000);
        QCOMPARE(socket.readAll(), QByteArray("OK"));
        QTRY_VERIFY_WITH_TIMEOUT(m_first->standardOutput().contains("redavuv://reload_contacts\n"), 10000);
    }

    void argumentsAreJoinedWithAmpersand()
    {
        QCOMPARE(secondStart({"a", "b"}), 0);
        QVERIFY(waitForLog(*m_install, QRegularExpression("client send message:a&b\\n"), 10000));
        QVERIFY(waitForLog(*m_install, QRegularExpression("\\] a&b\\n"), 10000));
    }

    void noArgumentsSendsNothingButRaises()
    {
        const int before = m_install->readLog().count("[server] solt_socket_new_connection");
        QCOMPARE(secondStart({}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count("[server] solt_socket_new_connection") > before, 10000);
        QVERIFY(!m_install->readLog().contains("client send message:\n"));
    }

    // Peers that are not a second start: one that floods the socket with 10 MiB, one that connects
    // and says nothing, one that sends a few bytes and then neither reads nor closes. The running
    // instance stays responsive (a real second start is served meanwhile), nothing of the flood
    // reaches the link handler, and each peer is closed.
    void hostilePeers_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("closedBecause");
        QTest::newRow("10 MiB") << QByteArray(10 * 1024 * 1024, 'x') << "message longer than 8192 bytes, connection closed";
        QTest::newRow("silent") << QByteArray() << "idle connection closed";
        QTest::newRow("hangs after a few bytes") << QByteArray("vantuai:") << "idle connection closed";
    }
    void hostilePeers()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, closedBecause);
        const long memoryBefore = residentKiB(m_first->pid());
        const int closedBefore = m_install->readLog().count(closedBecause);
        const int served = m_install->readLog().count("] vantuai://reload_history\n");

        QLocalSocket peer;
        peer.connectToServer(socketPath());
        QVERIFY(peer.waitForConnected(5000));
        if (!sent.isEmpty()) {
            peer.write(sent);
            peer.flush();
        }
        // A second start while the peer is connected (or being thrown out) is served.
        QCOMPARE(secondStart({"vantuai://reload_history"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count("] vantuai://reload_history\n") > served, 10000);
        // The instance closes the peer.
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count(closedBecause) > closedBefore, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QLocalSocket::UnconnectedState, 10000);
        QVERIFY(!m_install->readLog().contains(QString(100, QLatin1Char('x'))));
        QVERIFY(m_first->isRunning());
        qInfo("%s: sent %lld bytes, instance memory %ld -> %ld KiB, log: %s", QTest::currentDataTag(),
              qint64(sent.size()), memoryBefore, residentKiB(m_first->pid()), qPrintable(closedBecause));
    }

    void noCheckStartsAlongside()
    {
        // The extra start gets as far as publishing its own socket (it would have ended at the
        // single-instance test otherwise).
        const int started = m_install->readLog().count("[main] instance socket:");
        ProgramInstance extra(*m_install);
        QVERIFY(extra.start({"noCheck"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count("[main] instance socket:") > started, 20000);
        QVERIFY(extra.isRunning());
        extra.stop();
    }

    void drawsWithoutAGlDriverOnAnXServer()
    {
        // As on a desk: the xcb platform and the program's own choice of rendering. Once the window
        // shows on the display, no GL driver may be mapped (with Mesa's software driver that alone was
        // about 100 MiB resident).
        VirtualDisplay display;
        QVERIFY2(display.start(), qPrintable(display.error()));
        const int started = m_install->readLog().count("[main] instance socket:");
        ProgramInstance extra(*m_install);
        extra.useDisplay(display.name());
        QVERIFY(extra.start({"noCheck"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count("[main] instance socket:") > started, 20000);
        QTemporaryDir shots;
        QTRY_VERIFY_WITH_TIMEOUT(drawnPixels(display, shots.filePath(QStringLiteral("screen.png"))) > 10000, 20000);
        const QByteArray mapped = mappedFiles(extra.pid());
        QVERIFY(mapped.contains("libqxcb"));
        QVERIFY(!mapped.contains("_dri.so"));
        QVERIFY(!mapped.contains("libLLVM"));
        extra.stop();
    }

    void mapsTheAudioOnlyMediaLibrary()
    {
#ifndef VANTUAI_AUDIO_ONLY_MEDIA
        QSKIP("built with the system's media library (VANTUAI_AUDIO_ONLY_MEDIA=OFF)");
#endif
        // The SIP stack's media library is the one beside the program, built without video, and none
        // of the libraries that the system's build brings for video is loaded.
        const QByteArray mapped = mappedFiles(m_first->pid());
        QVERIFY(mapped.contains(QFile::encodeName(m_install->programDir() + QStringLiteral("/libmediastreamer.so.12"))));
        QVERIFY(mapped.contains("liblinphone"));
        for (const char *video : {"libavcodec", "libswscale", "libGLEW", "libvpx", "libtheora", "libturbojpeg", "libZXing"})
            QVERIFY2(!mapped.contains(video), video);
    }

    void mapsTheFixedSipStack()
    {
#ifndef VANTUAI_PATCHED_SIP_STACK
        QSKIP("built with the system's SIP stack (VANTUAI_PATCHED_SIP_STACK=OFF)");
#endif
        // The SIP stack's message layer is the copy with the program's fixes beside the program, and
        // the system's is not loaded as well.
        const QByteArray mapped = mappedFiles(m_first->pid());
        QVERIFY(mapped.contains(QFile::encodeName(m_install->programDir() + QStringLiteral("/libbellesip.so.1"))));
        QVERIFY(!mapped.contains("/usr/lib/x86_64-linux-gnu/libbellesip.so"));
    }

    void terminationEndsInOrder()
    {
        // SIGTERM (logout, Ctrl-C) ends the program the normal way: the marker is released, so the
        // next start finds no running instance and needs no crash recovery.
        const int started = m_install->readLog().count("[main] instance socket:");
        ProgramInstance extra(*m_install);
        QVERIFY(extra.start({"noCheck"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count("[main] instance socket:") > started, 20000);
        extra.stop();
        QCOMPARE(extra.exitCode(), 0);
        QVERIFY(waitForLog(*m_install, QRegularExpression("\\[main\\] termination requested"), 5000));
    }

    void startAfterCrashRuns()
    {
        m_first->kill();
        QVERIFY(!m_first->isRunning());
        ProgramInstance next(*m_install);
        const int started = m_install->readLog().count("[main] instance socket:");
        QVERIFY(next.start({"vantuai:reload_history"}));
        // A crashed instance must not lock the user out: the start carries on to its own socket.
        QVERIFY(waitForLog(*m_install, QRegularExpression("no running instance answers"), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_install->readLog().count("[main] instance socket:") > started, 20000);
        QVERIFY(next.isRunning());
        // The new instance owns the socket again.
        QCOMPARE(secondStart({"vantuai:reload_history"}), 0);
        next.stop();
    }

    // An instance that takes the connection but not the link (closes it without answering "OK"): the
    // second start says so and exits 1. Without a link to hand over it only brings the window forward,
    // and that is done on connecting: 0.
    void handOverNotTakenExits1()
    {
        QVERIFY(!m_first->isRunning());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_install->runtimeDir()));
        QSharedMemory marker(InstanceNames::markerKey());
        if (marker.attach()) // left over by an instance that was killed: detaching removes it
            marker.detach();
        QVERIFY2(marker.create(1), qPrintable(marker.errorString()));
        QLocalServer instance;
        instance.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY2(instance.listen(socketPath()), qPrintable(instance.errorString()));
        int connections = 0;
        connect(&instance, &QLocalServer::newConnection, &instance, [&] {
            while (QLocalSocket *socket = instance.nextPendingConnection()) {
                ++connections;
                connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->disconnectFromServer();
                });
            }
        });
        ProgramInstance second(*m_install);
        QVERIFY(second.start({"tel:0312345678"}));
        QTRY_VERIFY_WITH_TIMEOUT(!second.isRunning(), 20000);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(waitForLog(*m_install, QRegularExpression("\\[main\\] the running instance did not take the message"), 5000));

        ProgramInstance third(*m_install);
        QVERIFY(third.start({}));
        QTRY_VERIFY_WITH_TIMEOUT(!third.isRunning(), 20000);
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(connections, 2);
        instance.close();
        marker.detach();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

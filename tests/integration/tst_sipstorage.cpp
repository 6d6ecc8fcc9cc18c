// The engine keeps no database of its own on disk: the account server keeps the call history, and the
// core's call-log database would make the engine thread sync the disk for every call. After calls
// (an incoming one declined, an outgoing one answered and ended) the data directory holds no
// database of the core (main database, call log, ZRTP cache).

#include "enginefixture.h"
#include "kamailioserver.h"
#include "sipppeer.h"

#include <QDir>
#include <QtTest>

namespace {
const QString kUser = QStringLiteral("1001");
const QString kPassword = QStringLiteral("pw1001");

// Files of the data directory (recursively) that are SQLite databases or their journals.
QStringList databaseFiles(const QString &dir)
{
    QStringList found;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            found += databaseFiles(entry.filePath());
            continue;
        }
        QFile file(entry.filePath());
        if (entry.fileName().endsWith(QLatin1String(".db")) || entry.fileName().endsWith(QLatin1String("-journal"))
            || (file.open(QIODevice::ReadOnly) && file.read(16).startsWith("SQLite format 3")))
            found << entry.filePath();
    }
    return found;
}
} // namespace

class TestSipStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void callsLeaveNoDatabaseOnDisk();
};

void TestSipStorage::callsLeaveNoDatabaseOnDisk()
{
    KamailioServer server;
    server.addUser(kUser, kPassword);
    SippPeer farEnd(QStringLiteral("uas_answer.xml"));
    farEnd.setService(QStringLiteral("123"));
    QVERIFY2(farEnd.start(), qPrintable(farEnd.describe()));
    server.addRoute(QStringLiteral("123"), farEnd.uri());
    QVERIFY2(server.start(), qPrintable(server.describe()));

    EngineFixture engine;
    engine.signIn(server, kUser, kPassword, QStringLiteral("user"));
    QVERIFY(engine.startEngine());
    QVERIFY(engine.waitForRegistration(LinphoneRegistrationOk));
    SipPhone *phone = engine.phone();

    SippPeer caller(QStringLiteral("uac_incoming_call.xml"));
    caller.setService(kUser);
    caller.setRemote(server.port());
    QVERIFY(caller.start());
    QVERIFY2(engine.waitForEvent(LinphoneCallStateIncomingReceived) >= 0, qPrintable(caller.describe()));
    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY2(caller.waitForFinished(15000), qPrintable(caller.describe()));
    QVERIFY(engine.waitFor([&] { return phone->isIdle(); }));

    const int from = int(engine.events().size());
    phone->dial(QStringLiteral("123"), {}).waitForFinished();
    QVERIFY(engine.waitForEvent(LinphoneCallStateStreamsRunning, 10000, from) >= 0);
    phone->requestHangup(LinphoneReasonDeclined);
    QVERIFY(engine.waitForEvent(LinphoneCallStateReleased, 10000, from) >= 0);
    QVERIFY(engine.waitFor([&] { return phone->isIdle(); }));

    engine.stopEngine();
    // The program's own settings database ("sftpdata", written by the GUI thread) is the only one.
    QStringList coreDatabases;
    for (const QString &path : databaseFiles(engine.dataDir())) {
        if (!QFileInfo(path).fileName().startsWith(QLatin1String("sftpdata")))
            coreDatabases << path;
    }
    QCOMPARE(coreDatabases, QStringList());
}

QTEST_GUILESS_MAIN(TestSipStorage)
#include "tst_sipstorage.moc"

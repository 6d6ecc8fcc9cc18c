// The dark-mode source against a settings portal on a private session bus (dbus-daemon, stopped by
// PID): the colour scheme is read from the portal once however often it is asked, and the cached answer
// follows the portal's SettingChanged signal.

#include "platform/themesource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
} // namespace

// The portal's Settings interface: Read answers the scheme wrapped twice in variants (as older
// portals do) and counts the reads. Lives on its own thread, because the code under test reads with
// a blocking call from the test thread.
class StandinPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::atomic<int> reads{0};
    std::atomic<uint> scheme{0};

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++reads;
        const uint value = group == kAppearance && key == kColorScheme ? scheme.load() : 0;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

class TestThemePortal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void readOnceThenFollowsTheSignal();

private:
    void announce(const QString &group, const QString &key, uint value);

    QTemporaryDir m_dir;
    QProcess m_bus;
    QThread m_portalThread;
    StandinPortal *m_portal = nullptr;
};

void TestThemePortal::initTestCase()
{
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                 QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.waitForReadyRead(100), 10000);
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY2(address.startsWith("unix:"), address.constData());
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qunsetenv("VANTUAI_THEME");
    ThemeSource::setOverride(std::nullopt);

    QDBusConnection portalBus = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("portal"));
    QVERIFY(portalBus.isConnected());
    m_portal = new StandinPortal;
    m_portal->scheme = 1;
    m_portal->moveToThread(&m_portalThread);
    m_portalThread.start();
    QVERIFY(portalBus.registerObject(kPath, m_portal, QDBusConnection::ExportAllSlots));
    QVERIFY(portalBus.registerService(kService));
}

void TestThemePortal::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    m_portalThread.quit();
    m_portalThread.wait();
    delete m_portal;
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

void TestThemePortal::announce(const QString &group, const QString &key, uint value)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    QVERIFY(QDBusConnection(QStringLiteral("portal")).send(signal));
}

void TestThemePortal::readOnceThenFollowsTheSignal()
{
    QVERIFY(ThemeSource::isSystemDarkMode());
    QCOMPARE(m_portal->reads.load(), 1);
    // The main window asks every second and each document load asks: no further reads.
    for (int i = 0; i < 20; ++i)
        QVERIFY(ThemeSource::isSystemDarkMode());
    QCOMPARE(m_portal->reads.load(), 1);

    m_portal->scheme = 0;
    announce(kAppearance, kColorScheme, 0);
    QTRY_VERIFY(!ThemeSource::isSystemDarkMode());
    m_portal->scheme = 1;
    announce(kAppearance, kColorScheme, 1);
    QTRY_VERIFY(ThemeSource::isSystemDarkMode());
    QCOMPARE(m_portal->reads.load(), 1);
}

QTEST_GUILESS_MAIN(TestThemePortal)
#include "tst_themeportal.moc"

// ctest-resource-lock: program-instance
// The real program's main window on a desktop, with and without a system tray: an X server of the
// test's own (Xvfb) with a window manager (openbox), driven with xdotool as a user would.
//   - No tray (no StatusNotifierWatcher on the session bus, no XEmbed tray on the display): closing
//     the window minimises it (it stays on the taskbar), and activating it shows it again; a start at
//     login (--background) starts minimised.
//   - A tray (a StatusNotifierWatcher stand-in on a private session bus, which is what Qt 6 on
//     Debian 12 uses on X11 when the watcher is there; XEmbed only otherwise): the program's item
//     registers with the icon theme's "vantuai" icon (the built-in image when the theme has none),
//     closing hides the window as before, a second start brings it back, and --background starts in
//     the tray with no window.
#include "programinstance.h"
#include "virtualdisplay.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
} // namespace

// What a desktop's tray host (KDE's panel, GNOME's AppIndicator extension, ...) publishes: items
// register with it. Lives on its own thread, so that it answers while the test waits on processes.
class StandinWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // Each item as "<bus name> <object path>".
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        // A bus name (the item at /StatusNotifierItem), or an object path on the caller's connection.
        const QString item = service.startsWith(QLatin1Char('/')) ? QString(message.service() + QLatin1Char(' ') + service)
                                                                  : QString(service + QStringLiteral(" /StatusNotifierItem"));
        {
            QMutexLocker lock(&m_mutex);
            m_items << item;
        }
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

class TestDesktopWindow : public QObject {
    Q_OBJECT
    VirtualDisplay m_display;
    std::unique_ptr<ProgramInstall> m_install;
    QTemporaryDir m_dir;
    QProcess m_bus;
    QByteArray m_busAddress;
    QThread m_watcherThread;
    StandinWatcher *m_watcher = nullptr;

    QStringList xdotool(const QStringList &arguments) const
    {
        return m_display.run(QStringLiteral("xdotool"), arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The program's windows that are shown (mapped and viewable).
    QStringList shownWindows(qint64 pid) const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    }
    // The window's ICCCM state as the window manager set it: "Normal", "Iconic" (minimised) or
    // "Withdrawn" (hidden, or no state).
    QString wmState(const QString &window) const
    {
        const QString out = m_display.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
        for (const char *state : {"Normal", "Iconic"})
            if (out.contains(QLatin1String("window state: ") + QLatin1String(state)))
                return QLatin1String(state);
        return QStringLiteral("Withdrawn");
    }
    // The program's first window in that state.
    QString windowInState(qint64 pid, const QString &state) const
    {
        for (const QString &window : xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)}))
            if (wmState(window) == state)
                return window;
        return QString();
    }
    // As the window's close button: the window manager's close (Alt+F4) on the active window.
    void closeWithTheWindowManager(const QString &window)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
    }
    // The program under the test's display; with or without the private bus (and so the tray), with or
    // without the icon theme's program icon.
    void prepare(ProgramInstance &program, bool tray, bool themeIcon)
    {
        program.useDisplay(m_display.name());
        program.setEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                    tray ? QString::fromLatin1(m_busAddress) : QStringLiteral("unix:path=/nonexistent/vantuai-test-bus"));
        // The theme's folders: hicolor's index from the system, the program's icons as the package
        // installs them (share/icons/hicolor) or none.
        const QString withIcons = m_dir.filePath(QStringLiteral("share-with-icons"));
        program.setEnvironmentValue(QStringLiteral("XDG_DATA_DIRS"),
                                    themeIcon ? withIcons + QStringLiteral(":/usr/share") : QStringLiteral("/usr/share"));
    }
    int logCount(const QString &text) const { return m_install->readLog().count(text); }
    // The program's tray item registered with the watcher since `before` items, and its IconName.
    QString registeredIconName(int before)
    {
        if (!QTest::qWaitFor([&] { return m_watcher->items().size() > before; }, 20000))
            return QStringLiteral("<no item registered>");
        const QStringList item = m_watcher->items().at(before).split(QLatin1Char(' '));
        QDBusInterface properties(item.value(0), item.value(1), QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QDBusConnection::sessionBus());
        const QDBusReply<QDBusVariant> reply =
            properties.call(QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconName"));
        return reply.isValid() ? reply.value().variant().toString() : QStringLiteral("<%1>").arg(reply.error().message());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_display.start(), qPrintable(m_display.error()));
        QVERIFY2(m_display.startWindowManager(), qPrintable(m_display.error()));
        m_install = std::make_unique<ProgramInstall>();
        QVERIFY(m_install->isValid());

        // The icon theme as the package installs it.
        const QString icons = QStringLiteral(VANTUAI_SOURCE_DIR "/packaging/linux/icons");
        QDirIterator it(icons, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = m_dir.filePath(QStringLiteral("share-with-icons/icons/")) + QDir(icons).relativeFilePath(source);
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QVERIFY(QFile::copy(source, target));
        }
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("share-with-icons/icons/hicolor/48x48/apps/vantuai.png"))));

        // The private session bus and its tray watcher.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.waitForReadyRead(100), 10000);
        m_busAddress = m_bus.readLine().trimmed();
        QVERIFY2(m_busAddress.startsWith("unix:"), m_busAddress.constData());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress); // before the first use of the session bus
        QDBusConnection watcherBus = QDBusConnection::connectToBus(QString::fromLatin1(m_busAddress), QStringLiteral("watcher"));
        QVERIFY(watcherBus.isConnected());
        m_watcher = new StandinWatcher;
        // Registered before the move: the bus gives the object a helper child for its signals.
        QVERIFY(watcherBus.registerObject(QLatin1String(kWatcherPath), m_watcher, QDBusConnection::ExportAllContents));
        m_watcher->moveToThread(&m_watcherThread);
        m_watcherThread.start();
        // Registered only for the cases with a tray (Qt asks once, at the program's start).
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase()
    {
        QDBusConnection(QStringLiteral("watcher")).unregisterObject(QLatin1String(kWatcherPath));
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        // Deleted on its own thread, where the bus relays its signals.
        QMetaObject::invokeMethod(m_watcher, [this] { delete m_watcher; }, Qt::BlockingQueuedConnection);
        m_watcher = nullptr;
        m_watcherThread.quit();
        m_watcherThread.wait();
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void noTrayCloseMinimisesAndActivationShows()
    {
        ProgramInstance program(*m_install);
        prepare(program, false, true);
        QVERIFY(program.start());
        QStringList shown;
        QTRY_VERIFY_WITH_TIMEOUT(!(shown = shownWindows(program.pid())).isEmpty(), 20000);
        const QString window = shown.first();
        QCOMPARE(wmState(window), QStringLiteral("Normal"));
        const int minimised = logCount(QStringLiteral("[MainWindow] no system tray: the window is minimised, not hidden"));

        closeWithTheWindowManager(window);
        QTRY_COMPARE_WITH_TIMEOUT(wmState(window), QStringLiteral("Iconic"), 10000);
        QVERIFY(shownWindows(program.pid()).isEmpty());
        QVERIFY(program.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("[MainWindow] no system tray: the window is minimised, not hidden")), minimised + 1, 5000);

        // A click on its taskbar entry activates it.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QTRY_COMPARE_WITH_TIMEOUT(wmState(window), QStringLiteral("Normal"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownWindows(program.pid()).contains(window), 10000);
        QVERIFY(program.isRunning());
        program.stop();
        QCOMPARE(program.exitCode(), 0);
    }

    void noTrayBackgroundStartIsMinimised()
    {
        ProgramInstance program(*m_install);
        prepare(program, false, true);
        const int started = logCount(QStringLiteral("[MainWindow] started in the background: no system tray, minimised"));
        QVERIFY(program.start({QStringLiteral("--background")}));
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = windowInState(program.pid(), QStringLiteral("Iconic"))).isEmpty(), 20000);
        QCOMPARE(logCount(QStringLiteral("[MainWindow] started in the background: no system tray, minimised")), started + 1);
        QVERIFY(shownWindows(program.pid()).isEmpty());
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QTRY_COMPARE_WITH_TIMEOUT(wmState(window), QStringLiteral("Normal"), 10000);
        program.stop();
    }

    void trayCloseHidesAsBefore()
    {
        QDBusConnection watcherBus(QStringLiteral("watcher"));
        QVERIFY(watcherBus.registerService(QLatin1String(kWatcherService)));
        const auto unregister = qScopeGuard([] { QDBusConnection(QStringLiteral("watcher")).unregisterService(QLatin1String(kWatcherService)); });
        const int items = int(m_watcher->items().size());
        ProgramInstance program(*m_install);
        prepare(program, true, true);
        QVERIFY(program.start());
        QStringList shown;
        QTRY_VERIFY_WITH_TIMEOUT(!(shown = shownWindows(program.pid())).isEmpty(), 20000);
        const QString window = shown.first();
        // The tray item, with the icon theme's program icon.
        QCOMPARE(registeredIconName(items), QStringLiteral("vantuai"));

        const int minimised = logCount(QStringLiteral("no system tray"));
        closeWithTheWindowManager(window);
        QTRY_COMPARE_WITH_TIMEOUT(wmState(window), QStringLiteral("Withdrawn"), 10000);
        QVERIFY(shownWindows(program.pid()).isEmpty());
        QVERIFY(program.isRunning());
        QCOMPARE(logCount(QStringLiteral("no system tray")), minimised);

        // One click on the tray icon (the tray host calls the item's Activate) shows it again.
        const QStringList item = m_watcher->items().at(items).split(QLatin1Char(' '));
        QDBusInterface tray(item.value(0), item.value(1), QStringLiteral("org.kde.StatusNotifierItem"), QDBusConnection::sessionBus());
        const QDBusMessage clicked = tray.call(QStringLiteral("Activate"), 10, 10);
        QVERIFY2(clicked.type() != QDBusMessage::ErrorMessage, qPrintable(clicked.errorMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(shownWindows(program.pid()).contains(window), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(wmState(window), QStringLiteral("Normal"), 10000);
        closeWithTheWindowManager(window);
        QTRY_COMPARE_WITH_TIMEOUT(wmState(window), QStringLiteral("Withdrawn"), 10000);

        // A second start (the menu entry again) brings it back, and reports success.
        ProgramInstance second(*m_install);
        prepare(second, true, true);
        QVERIFY(second.start());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(shownWindows(program.pid()).contains(window), 10000);
        program.stop();
    }

    void trayIconFallsBackToTheBuiltInImage()
    {
        QDBusConnection watcherBus(QStringLiteral("watcher"));
        QVERIFY(watcherBus.registerService(QLatin1String(kWatcherService)));
        const auto unregister = qScopeGuard([] { QDBusConnection(QStringLiteral("watcher")).unregisterService(QLatin1String(kWatcherService)); });
        const int items = int(m_watcher->items().size());
        ProgramInstance program(*m_install);
        prepare(program, true, false);
        QVERIFY(program.start());
        // No theme name: the item carries the built-in image (its pixels, or a temporary file of it).
        const QString name = registeredIconName(items);
        QVERIFY2(name != QLatin1String("vantuai") && !name.startsWith(QLatin1Char('<')), qPrintable(name));
        program.stop();
    }

    void trayBackgroundStartShowsNoWindow()
    {
        QDBusConnection watcherBus(QStringLiteral("watcher"));
        QVERIFY(watcherBus.registerService(QLatin1String(kWatcherService)));
        const auto unregister = qScopeGuard([] { QDBusConnection(QStringLiteral("watcher")).unregisterService(QLatin1String(kWatcherService)); });
        const int items = int(m_watcher->items().size());
        const int started = logCount(QStringLiteral("[MainWindow] started in the background: in the tray"));
        ProgramInstance program(*m_install);
        prepare(program, true, true);
        QVERIFY(program.start({QStringLiteral("--background")}));
        QCOMPARE(registeredIconName(items), QStringLiteral("vantuai"));
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("[MainWindow] started in the background: in the tray")), started + 1, 10000);
        QTest::qWait(1000);
        QVERIFY(shownWindows(program.pid()).isEmpty());
        QVERIFY(windowInState(program.pid(), QStringLiteral("Iconic")).isEmpty());
        program.stop();
    }
};

QTEST_GUILESS_MAIN(TestDesktopWindow)
#include "tst_desktopwindow.moc"

// The main window and the popup window, offscreen with real documents and a real engine (no account).
#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/popupwindow.h"
#include "base/apppaths.h"
#include "base/logger.h"
#include "modalanswerer.h"
#include "platform/browser.h"
#include "platform/themesource.h"
#include "sip/sipphone.h"
#include "views/main/loginview.h"
#include "views/main/mainframe.h"
#include "views/main/termsview.h"

#include <QCursor>
#include <QFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<MainWindow> m_window;

    void open()
    {
        m_window = std::make_unique<MainWindow>(m_logger.get());
        m_window->show();
    }
    void setAccount(const QString &key, const QString &value)
    {
        SettingsMap accounts = m_window->settingData()->getAccounts();
        accounts[key] = value;
        m_window->settingData()->save_accounts(accounts);
    }
    QString account(const QString &key) { return m_window->settingData()->getAccounts().value(key); }
    // A first start that goes on signed in: the terms accepted and the account signed in, as the login
    // screen leaves them, and the main screens shown. The start's own activation (which stores the
    // program's version) is over before the account is signed in.
    bool openSignedIn()
    {
        open();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return false;
        setAccount("Terms_Alert", "true");
        setAccount("ai_account_login", "true");
        m_window->updateMainView();
        return m_window->screenName() == QStringLiteral("MainFram");
    }
    QString logText() const
    {
        QFile log(m_logger->filePath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ThemeSource::setOverride(false);
        AppPaths::initWithDataDir(m_dir.filePath("data"));
        m_logger = std::make_unique<Logger>(AppPaths::logDir());
        Logger::setDefault(m_logger.get());
    }
    void cleanupTestCase()
    {
        m_window.reset();
        Logger::setDefault(nullptr);
    }
    // Each case starts the program on its own: the window of the case before closed (saving its
    // sizes), then its settings and sizes removed, so that the next start is a first start.
    void init()
    {
        m_window.reset();
        QFile::remove(AppPaths::dataFile(QStringLiteral("sftpdata")));
        QFile::remove(AppPaths::dataFile(QStringLiteral("default.ini")));
    }

    void firstStartWalksTermsLoginMainFrame()
    {
        open();
        QCOMPARE(m_window->screenName(), QStringLiteral("termsview"));
        QVERIFY(qobject_cast<TermsView *>(m_window->currentScreen()));
        QCOMPARE(m_window->size(), QSize(270, 480));
        QVERIFY(!account("ai_server_addr").isEmpty()); // the default server was stored

        qobject_cast<TermsView *>(m_window->currentScreen())->slot_agressbutton_click();
        QCOMPARE(account("Terms_Alert"), QStringLiteral("true"));
        QCOMPARE(m_window->screenName(), QStringLiteral("loginview"));
        QVERIFY(qobject_cast<LoginView *>(m_window->currentScreen()));

        setAccount("ai_account_login", "true");
        m_window->updateMainView();
        QCOMPARE(m_window->screenName(), QStringLiteral("MainFram"));
        QCOMPARE(m_window->currentScreen(), static_cast<QWidget *>(m_window->mainFrame()));
        QCOMPARE(m_window->size(), QSize(672, 520));
        QCOMPARE(m_window->currentTab(), 0);
    }

    void refusingTheTermsKeepsThem()
    {
        open();
        ModalAnswerer answerer;
        answerer.answer("OK");
        qobject_cast<TermsView *>(m_window->currentScreen())->slot_disagressbutton_click();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("確認"));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("同意いただけない場合は、アプリをご利用いただけません。"));
        QCOMPARE(m_window->screenName(), QStringLiteral("termsview"));
        QVERIFY(account("Terms_Alert") != QStringLiteral("true")); // not accepted
    }

    void mainFrameSizeSurvivesSignOutAndRestart()
    {
        QVERIFY(openSignedIn());
        m_window->resize(800, 600);
        m_window->clearLogin();
        m_window->updateMainView();
        QCOMPARE(account("ai_account_login"), QStringLiteral("false"));
        QCOMPARE(account("ai_outline_phone_number_count"), QStringLiteral("0"));
        QCOMPARE(m_window->screenName(), QStringLiteral("loginview"));
        QCOMPARE(m_window->size(), QSize(270, 480));

        setAccount("ai_account_login", "true");
        m_window->updateMainView();
        QCOMPARE(m_window->size(), QSize(800, 600));

        m_window.reset(); // saves the size of the screen shown
        open();
        QCOMPARE(m_window->screenName(), QStringLiteral("MainFram"));
        QCOMPARE(m_window->size(), QSize(800, 600));
    }

    // Offscreen there is no system tray: closing minimises the window rather than hiding it where
    // nothing could bring it back, and the program goes on. With a tray (hidden) and on a real desktop:
    // tests/integration/tst_desktopwindow.cpp.
    void closeWithoutATrayMinimises()
    {
        open();
        QVERIFY(!MainWindow::hasSystemTray());
        QVERIFY(m_window->isVisible());
        m_window->close();
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMinimized());
        QCOMPARE(g_SipPhone->phoneRunAble(), 1);
        QVERIFY(logText().contains(QStringLiteral("[MainWindow] no system tray: the window is minimised, not hidden")));
        m_window->bringToFront();
        QVERIFY(!m_window->isMinimized());
    }

    // The tray icon is the icon theme's program icon where the theme has it (tst_desktopwindow checks
    // that on X11); offscreen Qt reads no theme, and the built-in image stands in.
    void trayIconFallsBackToTheBuiltInImage()
    {
        open();
        QVERIFY(m_window->trayIcon());
        QVERIFY(!m_window->trayIcon()->icon().isNull());
        QCOMPARE(m_window->trayIcon()->icon().name(), QString());
    }

    void themeChangeIsBroadcastWithinASecond()
    {
        open();
        QSignalSpy spy(m_window.get(), &MainWindow::signal_update_ui_appearance);
        ThemeSource::setOverride(true);
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 1500);
        QCOMPARE(spy.last().first().toBool(), true);
        ThemeSource::setOverride(false);
        QTRY_COMPARE_WITH_TIMEOUT(spy.last().first().toBool(), false, 1500);
    }

    void transferEndNotice()
    {
        open();
        ModalAnswerer answerer;
        answerer.answer("&Yes");
        m_window->showTransferDone(QStringLiteral("山田 太郎"));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("確認"));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("山田 太郎に転送しました   "));
    }

    void popupOpensCentredAtThePointerAndKeepsItsSize()
    {
        QVERIFY(openSignedIn());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCursor::setPos(screen.center());
        m_window->change_to_dialerView();
        PopupWindow *popup = m_window->popupWindow();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->size(), QSize(270, 480));
        // Centred at the pointer (QRect::center rounds down by one pixel on even sizes).
        QVERIFY((popup->geometry().center() - screen.center()).manhattanLength() <= 2);
        QCOMPARE(popup->currentPageName(), QStringLiteral("dialer"));

        popup->resize(300, 520);
        popup->close(); // no call: nothing reaches the engine
        QVERIFY(!popup->isVisible());
        QVERIFY(g_SipPhone->isIdle());
        m_window->change_to_onCallView(true);
        QCOMPARE(popup->size(), QSize(300, 520));
        QCOMPARE(popup->currentPageName(), QStringLiteral("oncall"));
        m_window->hidePopupWindow();
    }

    void versionChangeSignsOutAtActivation()
    {
        QVERIFY(openSignedIn());
        QCOMPARE(account("ai_app_version"), QStringLiteral("1.1.8")); // stored by the first start
        // Another window takes the focus; the user comes back to the main window after an update.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        setAccount("ai_app_version", "1.0.0");
        QCOMPARE(account("ai_account_login"), QStringLiteral("true"));
        m_window->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(account("ai_app_version"), QStringLiteral("1.1.8"), 3000);
        QCOMPARE(account("ai_account_login"), QStringLiteral("false"));
        QCOMPARE(m_window->screenName(), QStringLiteral("loginview"));
        QVERIFY2(logText().contains(QStringLiteral("] [MainWindow] AppVersionChanged:1.0.0 to:1.1.8\n")), qPrintable(logText()));
    }

    // The update link comes from the account server: 更新 opens it only when it is an https address.
    void versionAlertOpensOnlyHttpsLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/download" << true;
        QTest::newRow("http") << "http://example.com/download" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("https without host") << "https:///download" << false;
        QTest::newRow("empty") << "" << false;
    }
    void versionAlertOpensOnlyHttpsLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> openedUrls;
        Browser::setOpener([&](const QUrl &link) {
            openedUrls.append(link);
            return true;
        });
        const auto restore = qScopeGuard([] { Browser::setOpener({}); });
        open();
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("更新"));
        m_window->showVersionAlert(QStringLiteral("新しいバージョンがあります"), url, false);
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(openedUrls, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
        const QString refused = QStringLiteral("] [MainWindow] update link refused, not an https URL: ") + url + QLatin1Char('\n');
        // Each row's address is its own, and the engine may still be logging its start: the line is
        // looked for, not expected last.
        QCOMPARE(logText().contains(refused), !opened);
    }

    void exitConfirmation()
    {
        open();
        ModalAnswerer answerer;
        answerer.answer("いいえ");
        m_window->slot_right_menu_exit_clicked();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("終了確認"));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("終了しますか？") + QString(23, ' '));
        QCOMPARE(g_SipPhone->phoneRunAble(), 1);

        answerer.answer("はい");
        m_window->slot_right_menu_exit_clicked();
        QCOMPARE(g_SipPhone->phoneRunAble(), -1);
        QVERIFY(!m_window->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

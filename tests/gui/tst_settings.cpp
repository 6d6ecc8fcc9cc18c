// The first-run terms and the settings tab in the real main window against the local service (the
// HTTPS stand-in and kamailio), driven through the documents: refusing and accepting the terms, the
// settings menu's account row, the pages it opens (about with the server line, terms without buttons,
// media), the debug switch with the SIP core's log, the start-at-login switch with its autostart entry,
// the exit row, sign-out with unregistration, and screenshots.
#include "mainwindowbench.h"
#include "modalanswerer.h"
#include "quickitems.h"
#include "screenshots.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "base/logger.h"
#include "platform/autostart.h"
#include "platform/themesource.h"
#include "serviceconfig.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"
#include "views/main/aboutview.h"
#include "views/main/audiosettingview.h"
#include "views/main/mainframe.h"
#include "views/main/settingview.h"
#include "views/main/termsview.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QSplitter>
#include <QtTest>

#include <linphone/core.h>

class TstSettings : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;
    QTemporaryDir m_config; // XDG_CONFIG_HOME: the autostart entry goes there

    MainFrame *frame() const { return m_bench.window()->mainFrame(); }
    SettingView *menu() const { return qobject_cast<SettingView *>(frame()->splitter()->widget(0)); }
    QWidget *rightPane() const { return frame()->splitter()->widget(1); }
    QString text(QQuickWidget *view, const QString &name) const
    {
        QQuickItem *item = QuickItems::find(view, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    QVariant rootValue(QQuickWidget *view, const char *name) const { return view->rootObject()->property(name); }
    QString others(const QString &key) const { return m_bench.window()->settingData()->getOthers().value(key); }
    QStringList logFiles() const { return QDir(m_bench.logDir()).entryList(QDir::Files); }
    void setTheme(bool dark) { Screenshots::setTheme(m_bench.window(), dark, 50); }

private Q_SLOTS:
    void initTestCase()
    {
        ThemeSource::setOverride(false);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QString error;
        QVERIFY2(m_bench.startServices(&error), qPrintable(error));
        m_bench.openWindow();
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("termsview"));
    }

    void cleanupTestCase()
    {
        m_bench.closeWindow();
        ThemeSource::setOverride(std::nullopt);
    }

    void termsScreenshots_data()
    {
        Screenshots::addSchemeRows();
    }
    void termsScreenshots()
    {
        QFETCH(bool, dark);
        auto *terms = qobject_cast<TermsView *>(m_bench.window()->currentScreen());
        QVERIFY(terms);
        setTheme(dark);
        QVERIFY(QuickItems::isShown(terms, QStringLiteral("agreeButton")));
        const QImage shot = terms->grab().toImage();
        // The agreement bar at the bottom.
        QCOMPARE(shot.pixelColor(5, shot.height() - 5), QColor(dark ? "#1C1C1E" : "#F2F2F7"));
        QVERIFY(Screenshots::save(terms, QStringLiteral("terms_") + Screenshots::schemeName(dark)));
        setTheme(false);
    }

    void refusingKeepsTheTermsAcceptingShowsLogin()
    {
        auto *terms = qobject_cast<TermsView *>(m_bench.window()->currentScreen());
        QVERIFY(terms);
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QVERIFY(QuickItems::click(terms, QStringLiteral("disagreeButton")));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("確認"));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("同意いただけない場合は、アプリをご利用いただけません。"));
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("termsview"));
        QVERIFY(m_bench.account(SettingKeys::termsAlert).isEmpty());

        QVERIFY(QuickItems::click(terms, QStringLiteral("agreeButton")));
        QCOMPARE(m_bench.account(SettingKeys::termsAlert), QStringLiteral("true"));
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
    }

    void signInThroughTheLoginScreen()
    {
        QVERIFY(m_bench.signInThroughTheLoginScreen());
        QVERIFY(m_bench.waitForRegistration(LinphoneRegistrationOk));
        frame()->showSettingList();
        QVERIFY(menu());
    }

    void accountRow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("nameKey");
        QTest::addColumn<QString>("shownType");
        QTest::newRow("e-mail") << "Manual" << SettingKeys::accountEmail << "メールアドレス";
        QTest::newRow("Google") << "Google" << SettingKeys::googleUserName << "Google";
        QTest::newRow("Apple") << "Apple" << SettingKeys::appleUserName << "Apple";
        QTest::newRow("Microsoft") << "Microsoft" << SettingKeys::microsoftUserName << "Microsoft";
    }
    void accountRow()
    {
        QFETCH(QString, type);
        QFETCH(QString, nameKey);
        QFETCH(QString, shownType);
        const QString signedInType = m_bench.account(SettingKeys::signinType);
        QCOMPARE(signedInType, QStringLiteral("Manual"));
        m_bench.setAccount(SettingKeys::signinType, type);
        if (nameKey != SettingKeys::accountEmail)
            m_bench.setAccount(nameKey, type + QStringLiteral(" 利用者"));
        const QString name = m_bench.account(nameKey);
        QVERIFY(!name.isEmpty());
        frame()->showSettingList(); // calls viewWillAppear
        QCOMPARE(rootValue(menu(), "loginType").toString(), shownType);
        QCOMPARE(text(menu(), QStringLiteral("loginName")), name);
        m_bench.setAccount(SettingKeys::signinType, signedInType);
    }

    void rowsOpenTheirPages()
    {
        frame()->showSettingList();
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        auto *about = qobject_cast<AboutView *>(rightPane());
        QVERIFY(about);
        QCOMPARE(rootValue(menu(), "secIndex").toInt(), 1);
        QCOMPARE(text(about, QStringLiteral("appVersion")), QStringLiteral("アプリバージョン 1.1.8"));
        // The library version comes from the engine thread, after the page is up.
        QTRY_VERIFY2_WITH_TIMEOUT(
            QRegularExpression(QStringLiteral("^linphone SDK \\d+\\.\\d+")).match(text(about, QStringLiteral("sdkVersion"))).hasMatch(),
            qPrintable(text(about, QStringLiteral("sdkVersion"))), 10000);
        // The stand-in is not the default server: the server line shows it.
        QVERIFY(QuickItems::isShown(about, QStringLiteral("serverHeading")));
        QCOMPARE(text(about, QStringLiteral("serverHeading")), QStringLiteral("サーバー"));
        QCOMPARE(text(about, QStringLiteral("serverAddress")), m_bench.standin().address());

        QVERIFY(QuickItems::click(menu(), QStringLiteral("termsRow")));
        auto *terms = qobject_cast<TermsView *>(rightPane());
        QVERIFY(terms);
        QCOMPARE(rootValue(menu(), "secIndex").toInt(), 2);
        QCOMPARE(rootValue(terms, "hasButtons").toBool(), false);
        QVERIFY(!QuickItems::isShown(terms, QStringLiteral("agreeButton")));

        QVERIFY(QuickItems::click(menu(), QStringLiteral("mediaRow")));
        QVERIFY(qobject_cast<AudioSettingView *>(rightPane()));
        QCOMPARE(rootValue(menu(), "secIndex").toInt(), 3);

        QVERIFY(QuickItems::click(menu(), QStringLiteral("accountRow")));
        QCOMPARE(rootValue(menu(), "secIndex").toInt(), 0);
        QVERIFY(!qobject_cast<QuickView *>(rightPane())); // the blank page
    }

    void aboutHidesTheDefaultServer()
    {
        const QString standin = m_bench.account(SettingKeys::serverAddr);
        m_bench.setAccount(SettingKeys::serverAddr, QString::fromUtf8(ServiceConfig::kDefaultServerAddr));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        auto *about = qobject_cast<AboutView *>(rightPane());
        QVERIFY(about);
        QVERIFY(!QuickItems::isShown(about, QStringLiteral("serverHeading")));
        QVERIFY(!QuickItems::isShown(about, QStringLiteral("serverAddress")));
        m_bench.setAccount(SettingKeys::serverAddr, standin);
    }

    void debugRowWithoutTheSwitchOnlyBlanks()
    {
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        QVERIFY(qobject_cast<AboutView *>(rightPane()));
        writeLog(QStringLiteral("[test] before the debug row"));
        const QString before = others(SettingKeys::debugModel);
        QVERIFY(QuickItems::click(menu(), QStringLiteral("debugRow")));
        QCOMPARE(rootValue(menu(), "secIndex").toInt(), 4);
        QVERIFY(!qobject_cast<QuickView *>(rightPane()));
        QCOMPARE(others(SettingKeys::debugModel), before);
        QCOMPARE(rootValue(menu(), "debugMode").toBool(), false);
        QVERIFY(m_bench.logText().contains(QStringLiteral("[test] before the debug row"))); // nothing deleted
    }

    void debugSwitchTurnsTheCoreLogOnAndOff()
    {
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("debugSwitch")));
        QCOMPARE(others(SettingKeys::debugModel), QStringLiteral("1"));
        QCOMPARE(rootValue(menu(), "debugMode").toBool(), true);
        QCOMPARE(text(menu(), QStringLiteral("debugLevel")), QStringLiteral("詳細"));
        QCOMPARE(text(menu(), QStringLiteral("debugDescription")),
                 QStringLiteral("アプリに障害が発生したときに有用なアプリケーションログの詳細な保存設定"));
        QVERIFY(!qobject_cast<QuickView *>(rightPane()));
        // The core writes its log: registration traffic lands in core.log.
        g_SipPhone->refreshRegisters();
        QTRY_VERIFY_WITH_TIMEOUT(logFiles().contains(QStringLiteral("core.log")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_bench.logDir() + QStringLiteral("/core.log")).size() > 0, 10000);

        writeLog(QStringLiteral("[test] written while debugging"));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("debugSwitch")));
        QCOMPARE(others(SettingKeys::debugModel), QStringLiteral("0"));
        QCOMPARE(text(menu(), QStringLiteral("debugLevel")), QStringLiteral("一般"));
        QCOMPARE(text(menu(), QStringLiteral("debugDescription")),
                 QStringLiteral("自動的にパソコンに保存されるアプリケーションログの保存設定"));
        // Every file of the log directory went, the program log included (on the engine thread, which
        // the settings page does not wait for).
        QTRY_VERIFY_WITH_TIMEOUT(!logFiles().contains(QStringLiteral("core.log")), 10000);
        QVERIFY(!m_bench.logText().contains(QStringLiteral("[test] written while debugging")));
        g_SipPhone->refreshRegisters();
        QTest::qWait(500);
        QVERIFY(!logFiles().contains(QStringLiteral("core.log")));
    }

    // The switch writes the autostart entry (off by default) and removes it; the entry is valid and
    // starts the program in the background. A click elsewhere on the row switches too.
    void startAtLoginSwitch()
    {
        const QString entry = m_config.filePath(QStringLiteral("autostart/vantuai.desktop"));
        QCOMPARE(Autostart::entryPath(), entry);
        frame()->showSettingList();
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(rootValue(menu(), "autostart").toBool(), false);
        QVERIFY(QuickItems::isShown(menu(), QStringLiteral("autostartSwitch")));
        QCOMPARE(QuickItems::find(menu(), QStringLiteral("autostartSwitch"))->property("checked").toBool(), false);

        QVERIFY(QuickItems::click(menu(), QStringLiteral("autostartSwitch")));
        QVERIFY(QFile::exists(entry));
        QCOMPARE(rootValue(menu(), "autostart").toBool(), true);
        QCOMPARE(QuickItems::find(menu(), QStringLiteral("autostartSwitch"))->property("checked").toBool(), true);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral(" --background\n")), qPrintable(text));
        QProcess validator;
        validator.setProcessChannelMode(QProcess::MergedChannels);
        validator.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validator.waitForFinished(20000));
        QCOMPARE(validator.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(validator.readAll()).trimmed(), QString());
        QVERIFY(m_bench.logText().contains(QStringLiteral("[SettingView] start at login on: ") + entry));
        // Shown as on the next time too.
        frame()->showSettingList();
        QCOMPARE(rootValue(menu(), "autostart").toBool(), true);

        QVERIFY(QuickItems::click(menu(), QStringLiteral("autostartSwitch")));
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(rootValue(menu(), "autostart").toBool(), false);
        QCOMPARE(QuickItems::find(menu(), QStringLiteral("autostartSwitch"))->property("checked").toBool(), false);

        QVERIFY(QuickItems::click(menu(), QStringLiteral("autostartRow")));
        QVERIFY(QFile::exists(entry));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("autostartRow")));
        QVERIFY(!QFile::exists(entry));
    }

    // The tray menu's 終了 in the window: the same confirmation; いいえ keeps the program running.
    void exitRowAsksToQuit()
    {
        frame()->showSettingList();
        QVERIFY(QuickItems::isShown(menu(), QStringLiteral("exitRow")));
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("いいえ"));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("exitRow")));
        QTRY_COMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("終了確認"));
        QVERIFY(answerer.seen().first().text.startsWith(QStringLiteral("終了しますか？")));
        QCOMPARE(g_SipPhone->phoneRunAble(), 1);
        QVERIFY(m_bench.window()->isVisible());
    }

    void screenshots_data()
    {
        Screenshots::addSchemeRows();
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        const QString scheme = Screenshots::schemeName(dark);
        // The dark shots show the switches on.
        menu()->slot_debugbutton_click(dark);
        menu()->slot_autostart_click(dark);
        frame()->showSettingList();
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        setTheme(dark);
        QCOMPARE(menu()->grab().toImage().pixelColor(3, 3), QColor(dark ? "#151D32" : "#fbfbfb"));
        QVERIFY(Screenshots::save(menu(), QStringLiteral("settings_") + scheme));
        QVERIFY(Screenshots::save(rightPane(), QStringLiteral("about_") + scheme));
        QVERIFY(Screenshots::save(m_bench.window(), QStringLiteral("mainframe_settings_") + scheme));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("termsRow")));
        QTest::qWait(50);
        QVERIFY(Screenshots::save(rightPane(), QStringLiteral("terms_page_") + scheme));
        setTheme(false);
        menu()->slot_debugbutton_click(false);
        menu()->slot_autostart_click(false);
    }

    void signOutReturnsToLoginAndUnregisters()
    {
        frame()->showSettingList();
        const int from = int(m_bench.registrationStates().size());
        QVERIFY(QuickItems::click(menu(), QStringLiteral("logoutRow")));
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        QCOMPARE(m_bench.account(SettingKeys::accountLogin), QStringLiteral("false"));
        QVERIFY(m_bench.waitForRegistration(LinphoneRegistrationCleared, from));
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"

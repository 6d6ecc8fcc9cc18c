// The first-run terms and the settings tab in the real main window against the local service (the
// HTTPS stand-in and kamailio), driven through the documents: refusing and accepting the terms, the
// settings menu's account row, the pages it opens (about with the server line, terms without buttons,
// media), the debug switch with the SIP core's log, the start-at-login switch with its autostart entry,
// the exit row, sign-out with unregistration, and screenshots. The about page's links: the provider's
// pages through the system-browser opener (served by the stand-in) and the open-source licence page,
// which names a component with a licence for every library the program links.
#include "mainwindowbench.h"
#include "modalanswerer.h"
#include "quickitems.h"
#include "screenshots.h"

#include "api/providerpages.h"
#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "base/logger.h"
#include "base/opensourcelist.h"
#include "platform/autostart.h"
#include "platform/browser.h"
#include "platform/themesource.h"
#include "serviceconfig.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"
#include "views/main/aboutview.h"
#include "views/main/audiosettingview.h"
#include "views/main/licenseview.h"
#include "views/main/mainframe.h"
#include "views/main/settingview.h"
#include "views/main/termsview.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QSplitter>
#include <QtTest>

#include <linphone/core.h>

// QtTest calls the private slots in the order they are declared, and each slot relies on the
// window state the previous one left behind. The run starts on the first-run terms screen, signs
// in, works through the settings tab and ends by signing out, so a slot run on its own or moved to
// another place finds the wrong screen.
class TstSettings : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;
    // initTestCase points the configuration-home variable at this directory before the window
    // opens, so the start-at-login slot finds the entry under its autostart subdirectory; the
    // directory is deleted along with the test object.
    QTemporaryDir m_config; // XDG_CONFIG_HOME: the autostart entry goes there

    // Used only by slots that run after signInThroughTheLoginScreen, when the window shows the
    // main frame.
    MainFrame *frame() const { return m_bench.window()->mainFrame(); }
    // The splitter's first widget is the settings menu; the cast gives null when another widget is
    // there, which the QVERIFY(menu()) after sign-in catches.
    SettingView *menu() const { return qobject_cast<SettingView *>(frame()->splitter()->widget(0)); }
    // Holds the page the menu opened last. Slots cast it to the view type they expect, and a
    // failed cast to QuickView is how they recognise the blank page of the account and debug rows.
    QWidget *rightPane() const { return frame()->splitter()->widget(1); }
    // A missing item gives a placeholder that names it, not an empty string, so a failed QCOMPARE
    // shows which item was absent instead of looking like empty text.
    QString text(QQuickWidget *view, const QString &name) const
    {
        QQuickItem *item = QuickItems::find(view, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // The menu keeps its state as properties of its QML root object, for example secIndex,
    // loginType, debugMode and autostart.
    QVariant rootValue(QQuickWidget *view, const char *name) const { return view->rootObject()->property(name); }
    // Returns the stored string, for example "1" or "0" for the debug key.
    QString others(const QString &key) const { return m_bench.window()->settingData()->getOthers().value(key); }
    // Bare file names without paths, used to watch core.log appear and disappear.
    QStringList logFiles() const { return QDir(m_bench.logDir()).entryList(QDir::Files); }
    // Every slot that changes the scheme switches back to light before it ends, because later
    // slots and their colour checks assume light.
    void setTheme(bool dark) { Screenshots::setTheme(m_bench.window(), dark, 50); }

    // The shared libraries a built file of the program names as needed, as the dynamic loader reads
    // them (readelf -d); empty when readelf failed.
    static QStringList neededLibraries(const QString &file)
    {
        // readelf runs synchronously. If it takes longer than 20 s or exits non-zero, the result
        // is an empty list, and licencePageCoversTheLinkedLibraries reports that as a failure for
        // that file.
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("--wide"), file});
        if (!readelf.waitForFinished(20000) || readelf.exitCode() != 0)
            return {};
        QStringList names;
        // Captures the soname between the brackets of each dynamic-section NEEDED line; --wide
        // keeps each entry on a single line, so the pattern is never split across lines.
        static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
        // globalMatch yields every NEEDED entry in the order readelf prints them.
        for (const QRegularExpressionMatch &match : needed.globalMatch(QString::fromLatin1(readelf.readAllStandardOutput())))
            names.append(match.captured(1));
        return names;
    }

    // The page's body as the stand-in serves it at url; empty when it did not answer 200.
    static QString fetch(const QUrl &url)
    {
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        // The spy is attached before the wait. wait() returns false when 10 s pass without
        // finished. A timeout or any status other than 200 gives an empty string, and the caller's
        // contains(title) check then fails.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(10000) || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return {};
        const QString body = QString::fromUtf8(reply->readAll());
        reply->deleteLater();
        return body;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Forces the light scheme for the whole run; cleanupTestCase removes the override.
        ThemeSource::setOverride(false);
        // Set before the services and the window start, so Autostart::entryPath resolves inside
        // the temporary directory.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QString error;
        // Starts only the local services: nothing is signed in and no window is open yet, which
        // leaves the first-run terms screen to come up.
        QVERIFY2(m_bench.startServices(&error), qPrintable(error));
        // The provider's pages come from the stand-in's plain-HTTP listener.
        qputenv(qPrintable(ProviderPages::baseVariable()), m_bench.standin().ssoBase().toUtf8());
        // Opened only after both environment variables are set. With no terms answer stored, the
        // first screen must be the terms view, and the next two slots rely on that.
        m_bench.openWindow();
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("termsview"));
    }

    void cleanupTestCase()
    {
        m_bench.closeWindow();
        ThemeSource::setOverride(std::nullopt);
    }

    // One row per colour scheme, which supplies the bool dark column fetched below.
    void termsScreenshots_data()
    {
        Screenshots::addSchemeRows();
    }
    void termsScreenshots()
    {
        QFETCH(bool, dark);
        // Still the first-run screen, because this slot runs before the terms are answered.
        auto *terms = qobject_cast<TermsView *>(m_bench.window()->currentScreen());
        QVERIFY(terms);
        setTheme(dark);
        QVERIFY(QuickItems::isShown(terms, QStringLiteral("agreeButton")));
        const QImage shot = terms->grab().toImage();
        // The agreement bar at the bottom.
        QCOMPARE(shot.pixelColor(5, shot.height() - 5), QColor(dark ? "#1C1C1E" : "#F2F2F7"));
        QVERIFY(Screenshots::save(terms, QStringLiteral("terms_") + Screenshots::schemeName(dark)));
        // Back to light so the refusal slot starts from the default scheme.
        setTheme(false);
    }

    // The refusal is tried first, because agreeing leaves the terms screen for the rest of the
    // run.
    void refusingKeepsTheTermsAcceptingShowsLogin()
    {
        auto *terms = qobject_cast<TermsView *>(m_bench.window()->currentScreen());
        QVERIFY(terms);
        // Presses OK on the modal box that the refusal raises, so the synchronous click can
        // return; seen() records the title and text of each box.
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QVERIFY(QuickItems::click(terms, QStringLiteral("disagreeButton")));
        // Exactly one box is counted straight after the click, without polling, so the box comes
        // up during the click itself.
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("確認"));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("同意いただけない場合は、アプリをご利用いただけません。"));
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("termsview"));
        // A refusal stores nothing: the terms key stays empty, so the terms screen would show
        // again.
        QVERIFY(m_bench.account(SettingKeys::termsAlert).isEmpty());

        QVERIFY(QuickItems::click(terms, QStringLiteral("agreeButton")));
        // Agreeing stores "true" and moves to the login screen within the same click, with no
        // dialog.
        QCOMPARE(m_bench.account(SettingKeys::termsAlert), QStringLiteral("true"));
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
    }

    void signInThroughTheLoginScreen()
    {
        // The bench fills in and submits the login form. Registration with the SIP server is then
        // awaited separately until it reaches LinphoneRegistrationOk.
        QVERIFY(m_bench.signInThroughTheLoginScreen());
        QVERIFY(m_bench.waitForRegistration(LinphoneRegistrationOk));
        // Opens the settings tab, which puts the menu in the splitter's first pane for every later
        // slot.
        frame()->showSettingList();
        QVERIFY(menu());
    }

    // Each row pairs a stored sign-in type with the key that holds its user name and the label the
    // menu shows for it. The e-mail row reuses the address stored at sign-in.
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
        // Confirms that the previous row put the real sign-in type back; a failure here points at
        // the restore at the end of this slot, not at the current row.
        QCOMPARE(signedInType, QStringLiteral("Manual"));
        m_bench.setAccount(SettingKeys::signinType, type);
        // Only the provider types get a made-up name; the e-mail row keeps the address the login
        // stored.
        if (nameKey != SettingKeys::accountEmail)
            m_bench.setAccount(nameKey, type + QStringLiteral(" 利用者"));
        const QString name = m_bench.account(nameKey);
        QVERIFY(!name.isEmpty());
        frame()->showSettingList(); // calls viewWillAppear
        QCOMPARE(rootValue(menu(), "loginType").toString(), shownType);
        QCOMPARE(text(menu(), QStringLiteral("loginName")), name);
        // Puts back only the type; the provider name keys stay as written above.
        m_bench.setAccount(SettingKeys::signinType, signedInType);
    }

    // Each row sets the menu's secIndex and replaces the right pane: about is 1, terms 2, media 3,
    // and account 0 with the blank page.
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
        // The same TermsView class as the first-run screen, here with hasButtons false, so the
        // agree bar is hidden.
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

    // Each link of the about page, and the terms page's, opens its configured address (with the
    // stand-in's origin) through the system-browser opener, in both schemes; the stand-in serves the
    // page there.
    void providerLinksOpenTheirPages_data()
    {
        // The columns are: the scheme, the menu row to open, the item to activate, its expected
        // text (empty for the rich-text notice), the configured address whose path and query must
        // survive, and a title the served page must contain.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("title");
        // Two schemes times three links make six rows, each named by its scheme and link.
        for (const bool dark : {false, true}) {
            const QString scheme = Screenshots::schemeName(dark);
            QTest::newRow(qPrintable(scheme + QStringLiteral(" site"))) << dark << "aboutRow" << "siteLink" << "公式サイト"
                                            << QString::fromUtf8(ServiceConfig::kProviderSiteUrl) << "<title>ヴァントゥAI</title>";
            QTest::newRow(qPrintable(scheme + QStringLiteral(" contact"))) << dark << "aboutRow" << "contactLink" << "お問い合わせ"
                                               << QString::fromUtf8(ServiceConfig::kProviderContactUrl) << "<title>お問い合わせ</title>";
            // The terms notice is rich text: its link is followed as the text item reports it.
            QTest::newRow(qPrintable(scheme + QStringLiteral(" terms"))) << dark << "termsRow" << "termsNotice" << ""
                                             << QString::fromUtf8(ServiceConfig::kTermsUrl) << "<title>ヴァントゥAIサービス利用規約</title>";
        }
    }
    void providerLinksOpenTheirPages()
    {
        QFETCH(bool, dark);
        QFETCH(QString, row);
        QFETCH(QString, link);
        QFETCH(QString, label);
        QFETCH(QString, configured);
        QFETCH(QString, title);
        QList<QUrl> opened;
        // Replaces the opener with a recorder that returns true, so no real browser starts and
        // each address the page opens is captured in order.
        Browser::setOpener([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // Restores the default opener and the light scheme on every exit from the slot, including
        // the early return of a failed QVERIFY.
        const auto restore = qScopeGuard([this] {
            Browser::setOpener({});
            setTheme(false);
        });
        setTheme(dark);
        QVERIFY(QuickItems::click(menu(), row));
        auto *page = qobject_cast<QuickView *>(rightPane());
        QVERIFY(page);
        // The page's darkMode follows the scheme that was set just before its row was clicked.
        QCOMPARE(rootValue(page, "darkMode").toBool(), dark);
        // An empty label marks the rich-text notice. It has no plain item to click, so its
        // linkActivated signal is invoked directly with the link name.
        if (label.isEmpty()) {
            QQuickItem *notice = QuickItems::find(page, link);
            QVERIFY(notice);
            QVERIFY(QMetaObject::invokeMethod(notice, "linkActivated", Q_ARG(QString, QStringLiteral("terms"))));
        } else {
            QCOMPARE(text(page, link), label);
            QVERIFY(QuickItems::click(page, link));
        }
        // One activation must open exactly one address.
        QCOMPARE(opened.size(), 1);
        const QUrl url = opened.first();
        const QUrl standin(m_bench.standin().ssoBase());
        QCOMPARE(url.scheme(), standin.scheme());
        QCOMPARE(url.host(), standin.host());
        QCOMPARE(url.port(), standin.port());
        QCOMPARE(url.path(), QUrl(configured).path());
        QCOMPARE(url.query(), QUrl(configured).query());
        const QString body = fetch(url);
        QVERIFY2(body.contains(title), qPrintable(url.toString() + QLatin1Char(' ') + body));
        // Following a link leaves the right pane unchanged.
        QCOMPARE(rightPane(), page); // the page stays
    }

    // The licence page names, with a licence, the component of every library that the program's
    // executable and its web pages module link; the versions are those loaded now.
    void licencePageCoversTheLinkedLibraries()
    {
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        auto *about = qobject_cast<AboutView *>(rightPane());
        QVERIFY(about);
        QCOMPARE(text(about, QStringLiteral("licenseLink")), QStringLiteral("オープンソースライセンス"));
        QVERIFY(QuickItems::click(about, QStringLiteral("licenseLink")));
        auto *licences = qobject_cast<LicenseView *>(rightPane());
        QVERIFY(licences);
        QCOMPARE(rootValue(menu(), "secIndex").toInt(), 1); // still under バージョン情報
        const QVariantList shown = rootValue(licences, "components").toList();
        // The model has one entry per listed component, so an index from componentOf can address
        // shown directly.
        QCOMPARE(shown.size(), OpenSourceList::count());

        // The build directory is compiled into the test, so it checks the binaries that were just
        // built.
        const QString bin = QStringLiteral(VANTUAI_BINARY_DIR "/bin/");
        QStringList needed;
        // Both the executable and the web pages module are checked, so libraries that only the
        // module links are covered too.
        for (const QString &file : {QStringLiteral("vantuai"), QStringLiteral("libvantuai_webpages.so")}) {
            const QStringList names = neededLibraries(bin + file);
            QVERIFY2(!names.isEmpty(), qPrintable(bin + file));
            needed += names;
        }
        // Confirms that the parsed lists hold the SIP library and the web engine core, so a
        // truncated parse cannot pass the loop below.
        QVERIFY(needed.contains(QStringLiteral("liblinphone.so.10")));
        QVERIFY(needed.contains(QStringLiteral("libQt6WebEngineCore.so.6")));
        // Every soname has to map to a component index whose row has a name, a licence and an
        // https source address. Sonames listed by both files are simply checked twice.
        for (const QString &soname : std::as_const(needed)) {
            const int index = OpenSourceList::componentOf(soname);
            QVERIFY2(index >= 0, qPrintable(soname + QStringLiteral(" belongs to no listed component")));
            const QVariantMap row = shown.at(index).toMap();
            QVERIFY2(!row.value(QStringLiteral("name")).toString().isEmpty(), qPrintable(soname));
            QVERIFY2(!row.value(QStringLiteral("licence")).toString().isEmpty(), qPrintable(soname));
            QVERIFY2(QUrl(row.value(QStringLiteral("source")).toString()).scheme() == QLatin1String("https"), qPrintable(soname));
        }

        // Versions as loaded: Qt's own, the SIP library's once the engine answered, OpenSSL's and SQLite's.
        const auto versionOf = [&](const QString &soname) {
            // Reads the model again on each call, because the SIP library's version is filled in
            // later and is polled below.
            return rootValue(licences, "components").toList().at(OpenSourceList::componentOf(soname)).toMap().value(QStringLiteral("version")).toString();
        };
        // Compared with qVersion(), the Qt library loaded at run time.
        QCOMPARE(versionOf(QStringLiteral("libQt6Core.so.6")), QString::fromLatin1(qVersion()));
        QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(QStringLiteral("^\\d+\\.\\d+")).match(versionOf(QStringLiteral("liblinphone.so.10"))).hasMatch(), 10000);
        // Only the major version of the crypto library is fixed, while SQLite's version must
        // consist of exactly three numbers.
        QVERIFY(QRegularExpression(QStringLiteral("^3\\.\\d+")).match(versionOf(QStringLiteral("libcrypto.so.3"))).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^3\\.\\d+\\.\\d+$")).match(versionOf(QStringLiteral("libsqlite3.so.0"))).hasMatch());

        // The rows as drawn: the first row's texts, and its source opens through the browser opener.
        QCOMPARE(text(licences, QStringLiteral("name")), shown.first().toMap().value(QStringLiteral("name")).toString());
        // The delegate puts a label before the licence name; only the first row is compared.
        QCOMPARE(text(licences, QStringLiteral("licence")),
                 QStringLiteral("ライセンス: ") + shown.first().toMap().value(QStringLiteral("licence")).toString());
        QList<QUrl> opened;
        Browser::setOpener([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // Resets the opener on every exit, a failed click check included.
        const auto restore = qScopeGuard([] { Browser::setOpener({}); });
        QVERIFY(QuickItems::click(licences, QStringLiteral("source")));
        QCOMPARE(opened, QList<QUrl>{QUrl(shown.first().toMap().value(QStringLiteral("source")).toString())});
    }

    // Clicking the debug row itself, rather than its switch, only selects section 4 with a blank
    // pane. The stored debug setting, the menu's debugMode and the existing log all stay as they
    // were.
    void debugRowWithoutTheSwitchOnlyBlanks()
    {
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        QVERIFY(qobject_cast<AboutView *>(rightPane()));
        // A marker line in the program log, which the last check of this slot looks for.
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
        // Turning the switch on stores "1" and changes the level and description texts; the right
        // pane stays blank.
        QVERIFY(QuickItems::click(menu(), QStringLiteral("debugSwitch")));
        QCOMPARE(others(SettingKeys::debugModel), QStringLiteral("1"));
        QCOMPARE(rootValue(menu(), "debugMode").toBool(), true);
        QCOMPARE(text(menu(), QStringLiteral("debugLevel")), QStringLiteral("詳細"));
        QCOMPARE(text(menu(), QStringLiteral("debugDescription")),
                 QStringLiteral("アプリに障害が発生したときに有用なアプリケーションログの詳細な保存設定"));
        QVERIFY(!qobject_cast<QuickView *>(rightPane()));
        // The core writes its log: registration traffic lands in core.log.
        g_SipPhone->refreshRegisters();
        // The file may be created and filled later, so both checks poll for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(logFiles().contains(QStringLiteral("core.log")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_bench.logDir() + QStringLiteral("/core.log")).size() > 0, 10000);

        // A marker written while debugging is on; switching it off has to remove it together with
        // the program log.
        writeLog(QStringLiteral("[test] written while debugging"));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("debugSwitch")));
        QCOMPARE(others(SettingKeys::debugModel), QStringLiteral("0"));
        QCOMPARE(text(menu(), QStringLiteral("debugLevel")), QStringLiteral("一般"));
        QCOMPARE(text(menu(), QStringLiteral("debugDescription")),
                 QStringLiteral("自動的にパソコンに保存されるアプリケーションログの保存設定"));
        // Every file of the log directory went, the program log included (on the engine thread, which
        // the settings page does not wait for).
        QTRY_VERIFY_WITH_TIMEOUT(!logFiles().contains(QStringLiteral("core.log")), 10000);
        // Checked only after core.log is gone, because the deletion runs on the engine thread.
        QVERIFY(!m_bench.logText().contains(QStringLiteral("[test] written while debugging")));
        // After switching off, a new registration refresh must not recreate core.log; the
        // half-second wait gives the core time to write if it still would.
        g_SipPhone->refreshRegisters();
        QTest::qWait(500);
        QVERIFY(!logFiles().contains(QStringLiteral("core.log")));
    }

    // The switch writes the autostart entry (off by default) and removes it; the entry is valid and
    // starts the program in the background. A click elsewhere on the row switches too.
    void startAtLoginSwitch()
    {
        // entryPath has to agree with the temporary configuration home, which shows that the
        // variable set in initTestCase is honoured.
        const QString entry = m_config.filePath(QStringLiteral("autostart/vantuai.desktop"));
        QCOMPARE(Autostart::entryPath(), entry);
        frame()->showSettingList();
        // Off by default: there is no entry before the first click.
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
        // Requires both exit code 0 and empty merged output, so a warning printed by the validator
        // also fails the check.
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

        // A click on the row toggles just like the switch: on, then off again, so the slot ends
        // with no entry.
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
        // "いいえ" declines the quit, so the SIP phone keeps running, the window stays visible, and
        // the remaining slots run in the same program.
        answerer.answer(QStringLiteral("いいえ"));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("exitRow")));
        // Polled, so the confirmation may appear after the click returns.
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
        // Called directly with the row's value, so the light row shows both switches off and the
        // dark row shows them on; both are reset to off at the end.
        menu()->slot_autostart_click(dark);
        frame()->showSettingList();
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        setTheme(dark);
        // The menu's top-left pixel confirms the scheme was applied before anything is saved.
        QCOMPARE(menu()->grab().toImage().pixelColor(3, 3), QColor(dark ? "#151D32" : "#fbfbfb"));
        QVERIFY(Screenshots::save(menu(), QStringLiteral("settings_") + scheme));
        QVERIFY(Screenshots::save(rightPane(), QStringLiteral("about_") + scheme));
        QVERIFY(Screenshots::save(m_bench.window(), QStringLiteral("mainframe_settings_") + scheme));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("termsRow")));
        // The short wait lets the new page render before it is grabbed.
        QTest::qWait(50);
        QVERIFY(Screenshots::save(rightPane(), QStringLiteral("terms_page_") + scheme));
        QVERIFY(QuickItems::click(menu(), QStringLiteral("aboutRow")));
        QVERIFY(QuickItems::click(qobject_cast<QQuickWidget *>(rightPane()), QStringLiteral("licenseLink")));
        QVERIFY(qobject_cast<LicenseView *>(rightPane()));
        QTest::qWait(50);
        QVERIFY(Screenshots::save(rightPane(), QStringLiteral("licenses_") + scheme));
        QQuickItem *list = QuickItems::find(qobject_cast<QQuickWidget *>(rightPane()), QStringLiteral("componentList"));
        QVERIFY(list);
        // Scrolls the component list to the end for a second shot that shows the last rows.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        QVERIFY(Screenshots::save(rightPane(), QStringLiteral("licenses_end_") + scheme, 50));
        setTheme(false);
        // Switching debugging off here also deletes the log directory's files, as
        // debugSwitchTurnsTheCoreLogOnAndOff shows.
        menu()->slot_debugbutton_click(false);
        menu()->slot_autostart_click(false);
    }

    // Runs last. Signing out returns to the login screen and stores accountLogin as "false". The
    // registration wait starts at the count taken before the click, so only states recorded after
    // it can count as Cleared.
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

// The moc output is included here because this .cpp file defines the Q_OBJECT class.
QTEST_MAIN(TstSettings)
#include "tst_settings.moc"

// The sign-in screen in the real main window against the local service (the HTTPS stand-in with its
// identity providers, and kamailio with the stand-in's SIP accounts), driven through its document:
// warnings, a refused and an accepted sign-in with the SIP registration that follows, one request for
// a double press, single sign-on with Google and Microsoft (tools/demo/sso-browser plays the system
// browser) and with Apple in the sign-in web screen, its cancel and a failed one, the alert, the
// hidden server selector, and screenshots.
// ctest-resource-lock: port-3344
#include "accountrequests.h"
#include "listeningsockets.h"
#include "mainwindowbench.h"
#include "modalanswerer.h"
#include "quickitems.h"
#include "screenshots.h"
#include "webenginetestmain.h"

#include "api/settingdata.h"
#include "api/ssoproviders.h"
#include "app/mainwindow.h"
#include "platform/browser.h"
#include "platform/themesource.h"
#include "serviceconfig.h"
#include "storage/settingkeys.h"
#include "views/common/signinwebscreen.h"
#include "views/main/addserverdialog.h"
#include "views/main/loginview.h"
#include "views/main/serverlist.h"
#include "views/main/serverlistmodel.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

#include <linphone/core.h>

namespace {
const QString kDemoEmail = QStringLiteral("demo@vantuai.example");
const QString kDemoPassword = QStringLiteral("password");
// loginRequests and requestsTo compare against these paths exactly (requestsTo drops any query
// first), so both kinds of sign-in are counted.
const QString kLoginPath = QStringLiteral("/api/mobile/login");
const QString kSsoLoginPath = QStringLiteral("/api/mobile/ssoLogin");
} // namespace

// QTest runs the slots in declaration order against one window, so state carries over:
// rightPasswordSignsInOnceAndRegisters leaves the account signed in, the slots after it sign out
// first, and the selector slots keep moving m_now forward so that no earlier slot's clicks count.
class TstLogin : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;
    // The login view's clock, installed in initTestCase; it starts at a fixed moment and is only
    // moved forward, a day before each selector attempt.
    QDateTime m_now;
    // Filled by the opener installed in initTestCase in place of launching a browser;
    // browserSignOn clears it and expects exactly one URL per button press.
    QList<QUrl> m_browserUrls;
    // The sso-browser process; playBrowser starts it without waiting, browserSignOn checks its
    // exit code, and cleanupTestCase gives it up to 5 s to finish.
    QProcess m_browser;

    // Clears the stored sign-in and rebuilds the main view, which must then be the login screen;
    // the single sign-on slots start from here.
    void signOut()
    {
        m_bench.window()->clearLogin();
        m_bench.window()->updateMainView();
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
    }
    // Plays the user in the system browser: the stand-in's sign-in page, its button, the redirect.
    void playBrowser(const QUrl &url)
    {
        // The URL is passed fully encoded so its query survives as one argument; start returns at
        // once, and the script runs while the app's event loop keeps answering it.
        m_browser.start(QStringLiteral("python3"), {QStringLiteral(VANTUAI_SOURCE_DIR "/tools/demo/sso-browser"),
                                                    url.toString(QUrl::FullyEncoded)});
    }
    // Returns the requests from index from onward whose path, cut at the first '?', equals path;
    // for example "/api/mobile/ssoLogin?x=1" matches kSsoLoginPath. Callers pass requestCount()
    // taken before the action, so requests from earlier slots are left out.
    QList<LoggedRequest> requestsTo(const QString &path, int from)
    {
        QList<LoggedRequest> found;
        for (const LoggedRequest &request : m_bench.standin().requests(from)) {
            if (request.path.section(QLatin1Char('?'), 0, 0) == path)
                found.append(request);
        }
        return found;
    }
    SignInWebScreen *webView() const { return m_bench.window()->webView(); }
    // Opens Apple sign-in from the login screen and waits for the provider's page in the web screen.
    void openAppleSignIn()
    {
        const QString loaded =
            QStringLiteral("[WebView] logFromQML : URL changed to:%1/auth/authorize").arg(m_bench.standin().ssoBase());
        // Counting the line before the click means an identical line left by an earlier Apple
        // sign-in cannot satisfy the wait below.
        const qsizetype before = m_bench.logText().count(loaded);
        QVERIFY(QuickItems::click(login(), QStringLiteral("appleButton")));
        QTRY_COMPARE(m_bench.window()->screenName(), QStringLiteral("webview"));
        QVERIFY(webView());
        // Allows up to 30 s for the provider page to load in the web engine.
        QTRY_VERIFY_WITH_TIMEOUT(m_bench.logText().count(loaded) > before, 30000);
    }
    // Presses the page's sign-in button of the demo user.
    void pressPageSignIn()
    {
        // The QML web view inside the sign-in web screen; clicking the page's signin1 element
        // through runJavaScript plays the user's press.
        QQuickItem *page = QuickItems::find(webView(), QStringLiteral("webView"));
        QVERIFY(page);
        QVERIFY(QMetaObject::invokeMethod(page, "runJavaScript",
                                          Q_ARG(QString, QStringLiteral("document.getElementById('signin1').click()"))));
    }

    // Null when the current screen is not a LoginView; the helpers below expect the login screen
    // to be shown.
    LoginView *login() const { return qobject_cast<LoginView *>(m_bench.window()->currentScreen()); }
    QObject *root() const { return login()->rootObject(); }
    bool rootFlag(const char *name) const { return root()->property(name).toBool(); }
    // Writes the QML field's text property directly, without key events; a missing field fails
    // with its name.
    void setField(const QString &name, const QString &text)
    {
        QQuickItem *field = QuickItems::find(login(), name);
        QVERIFY2(field, qPrintable(name));
        field->setProperty("text", text);
    }
    // Returns an empty string when no item has that name, so a missing field compares equal only
    // to an expected empty text.
    QString field(const QString &name) const
    {
        QQuickItem *item = QuickItems::find(login(), name);
        return item ? item->property("text").toString() : QString();
    }
    // Sign-in requests the stand-in received (e-mail and single sign-on).
    int loginRequests()
    {
        int count = 0;
        for (const LoggedRequest &request : m_bench.standin().requests())
            count += request.path == kLoginPath || request.path == kSsoLoginPath;
        return count;
    }
    ServerListModel *serverModel() const
    {
        // The server list model that the document sees as its myServerList context property.
        return qobject_cast<ServerListModel *>(login()->documentContext()->contextProperty(QStringLiteral("myServerList")).value<QObject *>());
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < serverModel()->rowCount(); ++i)
            names << serverModel()->nameAt(i);
        return names;
    }
    // Clicks the selector row of that name in the document (scrolled into view first).
    void clickRow(const QString &name)
    {
        // The model row with that name; -1 when it is absent, which fails the check below.
        const int row = int(rowNames().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        QQuickItem *list = QuickItems::find(login(), QStringLiteral("serverList"));
        QVERIFY(list);
        // Mode 0 places the row at the view's beginning; the ListView creates delegates only for
        // rows in view, so serverRowN may not exist before this call.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        // Waits until the scrolled view has created the delegate, then clicks it.
        QTRY_VERIFY(QuickItems::find(login(), QStringLiteral("serverRow%1").arg(row)));
        QVERIFY2(QuickItems::click(login(), QStringLiteral("serverRow%1").arg(row)), qPrintable(name));
    }
    // The hidden selector: a click on the title, then 30 on the logo, all at one moment.
    void openSelector()
    {
        // A day later than any earlier click, so only this title click and these 30 logo clicks,
        // all at the same m_now, are counted.
        m_now = m_now.addDays(1);
        QVERIFY(QuickItems::click(login(), QStringLiteral("logoLabel")));
        for (int i = 0; i < 30; ++i)
            QVERIFY(QuickItems::click(login(), QStringLiteral("logoImage")));
        QVERIFY(rootFlag("showServerSelect"));
    }
    // Answers the next AddServerDialog with these texts and the button of that label.
    void answerAddServer(const QString &name, const QString &address, const QString &button)
    {
        // The dialog is modal, so the click that opens it does not return until the dialog closes;
        // this timer, started before that click, polls every 20 ms for the active modal
        // AddServerDialog.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, name, address, button] {
            auto *dialog = qobject_cast<AddServerDialog *>(QApplication::activeModalWidget());
            // Keeps polling while no AddServerDialog is active.
            if (!dialog)
                return;
            // Stopped and deleted on the first dialog found, so each call answers exactly one
            // dialog.
            timer->stop();
            timer->deleteLater();
            dialog->findChild<QLineEdit *>(QStringLiteral("serverName"))->setText(name);
            dialog->findChild<QLineEdit *>(QStringLiteral("serverAddress"))->setText(address);
            // Clicks every button whose text equals the label; if none matches, nothing is pressed
            // and the dialog stays open.
            for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
                if (candidate->text() == button)
                    candidate->click();
            }
        });
        timer->start(20);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the theme override for the run; cleanupTestCase sets it back to std::nullopt.
        ThemeSource::setOverride(false);
        QString error;
        QVERIFY2(m_bench.startServices(&error), qPrintable(error));
        qputenv(qPrintable(SsoProvider::baseVariable()), m_bench.standin().ssoBase().toUtf8());
        // Records each URL and reports success, so no real browser opens; browserSignOn hands the
        // recorded URL to playBrowser.
        Browser::setOpener([this](const QUrl &url) {
            m_browserUrls.append(url);
            return true;
        });
        m_bench.openWindow({{SettingKeys::termsAlert, QStringLiteral("true")}});
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        QVERIFY(login());
        // A fixed starting moment; the selector slots only ever add to it.
        m_now = QDateTime(QDate(2030, 1, 1), QTime(9, 0));
        // The view reads the time through this lambda, so assigning m_now moves its clock at once.
        login()->setClock([this] { return m_now; });
    }

    void cleanupTestCase()
    {
        m_browser.waitForFinished(5000);
        // An empty opener removes the recording opener installed in initTestCase.
        Browser::setOpener({});
        m_bench.closeWindow();
        ThemeSource::setOverride(std::nullopt);
    }

    void missingFieldsWarn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("warning");
        // Both warnings are padded with spaces to 20 characters: 10 characters and 10 spaces here,
        // 12 characters and 8 spaces on the next line.
        const QString emailRequired = QStringLiteral("メールは必須項目です          ");
        const QString passwordRequired = QStringLiteral("パスワードは必須項目です        ");
        QTest::newRow("no e-mail") << "" << kDemoPassword << emailRequired;
        QTest::newRow("no password") << kDemoEmail << "" << passwordRequired;
        // When both fields are empty, the e-mail warning is the one shown.
        QTest::newRow("neither") << "" << "" << emailRequired;
    }
    void missingFieldsWarn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, warning);
        // Guards the data rows: each expected warning, spaces included, is 20 characters long.
        QCOMPARE(warning.size(), 20);
        setField(QStringLiteral("emailText"), email);
        setField(QStringLiteral("pwText"), password);
        const int before = loginRequests();
        // Answers the next modal box with OK and records each box it saw; exactly one warning box
        // is expected.
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QVERIFY(QuickItems::click(login(), QStringLiteral("loginButton")));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("エラー"));
        QCOMPARE(answerer.seen().first().text, warning);
        QVERIFY(!rootFlag("showprogressBar"));
        QVERIFY(!login()->isSigninPending());
        // A request would be under way at once.
        QCOMPARE(accountRequestsInFlight(m_bench.window()->settingData(), QStringLiteral("/api/mobile/login")), 0);
        QCOMPARE(loginRequests(), before);
    }

    void wrongPasswordIsRefused()
    {
        setField(QStringLiteral("emailText"), kDemoEmail);
        setField(QStringLiteral("pwText"), QStringLiteral("wrong-password"));
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QVERIFY(QuickItems::click(login(), QStringLiteral("loginButton")));
        // The progress bar appears as soon as the press sends the request, before its answer
        // arrives.
        QVERIFY(rootFlag("showprogressBar"));
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 15000);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("エラー"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("ログインに失敗しました : パスワードまたはメールアドレスが正しくありません"));
        // The refused attempt leaves accountLogin "false" and keeps the login screen in place.
        QCOMPARE(m_bench.account(SettingKeys::accountLogin), QStringLiteral("false"));
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        QVERIFY(!rootFlag("showprogressBar"));
        QCOMPARE(field(QStringLiteral("emailText")), kDemoEmail); // the typed e-mail stays
    }

    // Google sign-in waits in an alert while the browser is out; cancelling it must close the
    // redirect listener, and any result that arrives later must have no effect.
    void alertCancelIgnoresTheLateResult()
    {
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QVERIFY(QuickItems::click(login(), QStringLiteral("googleButton")));
        QTRY_VERIFY(QuickItems::isShown(login(), QStringLiteral("alertCancelButton")));
        // While the sign-in waits for the browser, a local listener exists on the redirect port.
        QVERIFY2(tcpPortListening(SettingData::kRedirectPort), "no listener while the browser is out");
        QVERIFY(QuickItems::click(login(), QStringLiteral("alertCancelButton")));
        QVERIFY(!rootFlag("showAlert"));
        QVERIFY(!login()->isSigninPending());
        // The given-up sign-in's listener is gone at once, in the kernel's tables.
        QVERIFY(!tcpPortListening(SettingData::kRedirectPort));
        // A result completed afterwards (here even a successful one) changes nothing.
        Q_EMIT m_bench.window()->settingData()->signal_login_result(
            {{"type", "Google"}, {"success", "true"}, {"message", ""}});
        // Gives any queued reaction to the emitted result time to run before checking that none
        // happened.
        QTest::qWait(300);
        QCOMPARE(answerer.seen().size(), 0);
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        QCOMPARE(m_bench.account(SettingKeys::accountLogin), QStringLiteral("false"));
    }

    void rightPasswordSignsInOnceAndRegisters()
    {
        setField(QStringLiteral("emailText"), kDemoEmail);
        setField(QStringLiteral("pwText"), kDemoPassword);
        const int before = loginRequests();
        const int registrationsBefore = int(m_bench.registrationStates().size());
        // Two presses while the first sign-in runs: one request.
        QVERIFY(QuickItems::click(login(), QStringLiteral("loginButton")));
        QVERIFY(QuickItems::click(login(), QStringLiteral("loginButton")));
        // "MainFram" is the name the main screen reports.
        QTRY_COMPARE_WITH_TIMEOUT(m_bench.window()->screenName(), QStringLiteral("MainFram"), 15000);
        // Every request sent has been answered (the stand-in logs a request before it answers).
        QTRY_COMPARE_WITH_TIMEOUT(accountRequestsInFlight(m_bench.window()->settingData(), QStringLiteral("/api/mobile/login")), 0, 15000);
        QCOMPARE(loginRequests() - before, 1);
        QCOMPARE(m_bench.account(SettingKeys::accountLogin), QStringLiteral("true"));
        // An e-mail and password sign-in is stored as Manual.
        QCOMPARE(m_bench.account(SettingKeys::signinType), QStringLiteral("Manual"));
        // The SIP account the stand-in handed out is registered at the test's kamailio.
        QCOMPARE(m_bench.account(SettingKeys::sipAccountName), QStringLiteral("demo_vantu_1001"));
        // The port stored for SIP is the test kamailio's.
        QCOMPARE(m_bench.account(SettingKeys::sipPortNumber), QString::number(m_bench.kamailio().port()));
        // Only registration states after registrationsBefore count, so an earlier registration
        // cannot pass the check; on failure the last 2000 characters of kamailio's log are
        // printed.
        QVERIFY2(m_bench.waitForRegistration(LinphoneRegistrationOk, registrationsBefore),
                 qPrintable(m_bench.kamailio().log().right(2000)));
    }

    void signedOutLoginPrefillsTheEmail()
    {
        // Signing out keeps the stored e-mail for the form but not the password.
        m_bench.window()->clearLogin();
        m_bench.window()->updateMainView();
        QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        QCOMPARE(field(QStringLiteral("emailText")), kDemoEmail);
        QCOMPARE(field(QStringLiteral("pwText")), QString());
    }

    void browserSignOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("authorizePath");
        QTest::addColumn<QStringList>("queryItems");
        QTest::addColumn<QString>("profilePath");
        QTest::newRow("Google") << "googleButton" << "Google" << "/o/oauth2/auth"
                                << QStringList{"prompt=consent", "access_type=offline", "redirect_uri=http://127.0.0.1:3344/"}
                                << "/v1/people/me";
        QTest::newRow("Microsoft") << "microsoftButton" << "Microsoft" << "/common/oauth2/v2.0/authorize"
                                   << QStringList{"prompt=select_account", "redirect_uri=http://localhost:3344/"}
                                   << "/v1.0/me";
    }
    // Interactive: the browser with the provider's parameters, the redirect to the local listener, the
    // provider's profile, ssoLogin with the provider's access token, the main screen, registered.
    void browserSignOn()
    {
        QFETCH(QString, button);
        QFETCH(QString, provider);
        QFETCH(QString, authorizePath);
        QFETCH(QStringList, queryItems);
        QFETCH(QString, profilePath);
        signOut();
        m_browserUrls.clear();
        const int from = m_bench.standin().requestCount();
        const int registrationsBefore = int(m_bench.registrationStates().size());
        QVERIFY(QuickItems::click(login(), button));
        QVERIFY(rootFlag("showAlert"));
        // The button press must ask the opener for exactly one URL.
        QTRY_COMPARE(m_browserUrls.size(), 1);
        const QUrl url = m_browserUrls.first();
        QCOMPARE(url.path(), authorizePath);
        const QUrlQuery query(url);
        for (const QString &item : queryItems)
            QCOMPARE(query.queryItemValue(item.section('=', 0, 0), QUrl::FullyDecoded), item.section('=', 1));
        // Only after the URL passes its checks does the script play the user and follow the
        // redirect to the app's listener.
        playBrowser(url);
        QTRY_COMPARE_WITH_TIMEOUT(m_bench.window()->screenName(), QStringLiteral("MainFram"), 20000);
        QCOMPARE(m_bench.account(SettingKeys::signinType), provider);
        QCOMPARE(m_bench.account(SettingKeys::accountEmail), kDemoEmail);
        const QString token = m_bench.account(SettingKeys::accessToken);
        QVERIFY(!token.isEmpty());
        const QList<LoggedRequest> profile = requestsTo(profilePath, from);
        QCOMPARE(profile.size(), 1);
        // The profile request must carry the stored access token as a Bearer credential.
        QCOMPARE(profile.first().header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + token);
        const QList<LoggedRequest> sso = requestsTo(kSsoLoginPath, from);
        QCOMPARE(sso.size(), 1);
        // ssoLogin receives the token and the provider's name in lower case, for example "google".
        QCOMPARE(sso.first().body, QStringLiteral("{\"accesstoken\":\"%1\",\"provider\":\"%2\"}").arg(token, provider.toLower()));
        if (provider == QLatin1String("Microsoft")) {
            // The client's own form POST redeems the code; the flow's request carries none.
            const QList<LoggedRequest> tokenRequests = requestsTo(QStringLiteral("/common/oauth2/v2.0/token"), from);
            // Two token requests are expected, and exactly one of them carries a code.
            QCOMPARE(tokenRequests.size(), 2);
            int withCode = 0;
            for (const LoggedRequest &request : tokenRequests) {
                if (!request.body.contains(QStringLiteral("&code=")))
                    continue;
                ++withCode;
                // The body that carries the code must begin with the client id and scope and end
                // with the redirect, grant type and client secret; the code in between is not
                // checked.
                QVERIFY2(request.body.startsWith(QStringLiteral("client_id=00000000-0000-0000-0000-000000000000"
                                                                "&scope=User.Read+openid+profile+offline_access&code=")),
                         qPrintable(request.body));
                QVERIFY2(request.body.endsWith(QStringLiteral("&redirect_uri=http://localhost:3344/&grant_type=authorization_code"
                                                              "&client_secret=demo-microsoft-client-secret")),
                         qPrintable(request.body));
                QCOMPARE(request.header(QStringLiteral("Content-Type")), QStringLiteral("application/x-www-form-urlencoded"));
            }
            QCOMPARE(withCode, 1);
        }
        QVERIFY2(m_bench.waitForRegistration(LinphoneRegistrationOk, registrationsBefore),
                 qPrintable(m_bench.kamailio().log().right(2000)));
        // The listener answers the browser from this event loop: wait for its end without blocking.
        QTRY_COMPARE_WITH_TIMEOUT(m_browser.state(), QProcess::NotRunning, 10000);
        // A non-zero exit means the script's browser steps did not complete.
        QCOMPARE(m_browser.exitCode(), 0);
    }

    void appleInTheWebView_data()
    {
        QTest::addColumn<bool>("emailClaim");
        QTest::addColumn<QString>("name");
        QTest::newRow("ID token with e-mail") << true << kDemoEmail;
        QTest::newRow("ID token without e-mail") << false << "apple_email";
    }
    // The provider's page in the web screen; its form post reaches the account server's callback page,
    // whose code goes to the token request; ssoLogin gets the ID token.
    void appleInTheWebView()
    {
        QFETCH(bool, emailClaim);
        QFETCH(QString, name);
        signOut();
        // Set for each row and set back to true at the end of the slot, for the slots that follow.
        m_bench.standin().control(QStringLiteral("identity"), {{"apple_email", emailClaim}});
        const int from = m_bench.standin().requestCount();
        openAppleSignIn();
        // The web screen offers its own cancel button while the provider page is shown.
        QCOMPARE(QuickItems::find(webView(), QStringLiteral("cancelButton")) != nullptr, true);
        if (emailClaim) {
            QTest::qWait(300); // the page paints after its load
            QVERIFY(Screenshots::save(webView(), QStringLiteral("webview_apple")));
        }
        pressPageSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(m_bench.window()->screenName(), QStringLiteral("MainFram"), 30000);
        // The web screen handled the redirect to the account server's callback page.
        QVERIFY(m_bench.logText().contains(QStringLiteral("[WebView] slot_handle_redirecturl")));
        QCOMPARE(m_bench.account(SettingKeys::signinType), QStringLiteral("Apple"));
        QCOMPARE(m_bench.account(SettingKeys::appleUserName), name);
        QCOMPARE(m_bench.account(SettingKeys::accountEmail), name);
        const QString idToken = m_bench.account(SettingKeys::idToken);
        // Two dots mean the three dot-separated segments of a JSON Web Token.
        QCOMPARE(idToken.count(QLatin1Char('.')), 2);
        // The callback page was requested exactly once.
        QCOMPARE(requestsTo(QStringLiteral("/api/mobile/oauth-callback"), from).size(), 1);
        const QList<LoggedRequest> sso = requestsTo(kSsoLoginPath, from);
        QCOMPARE(sso.size(), 1);
        // For Apple the ID token, not an access token, goes in the accesstoken field, with
        // provider apple.
        QCOMPARE(sso.first().body, QStringLiteral("{\"accesstoken\":\"%1\",\"provider\":\"apple\"}").arg(idToken));
        m_bench.standin().control(QStringLiteral("identity"), {{"apple_email", true}});
    }

    void appleCancelReturnsToTheLoginScreen()
    {
        signOut();
        openAppleSignIn();
        // Cancelling in the web screen returns to the login screen with no pending sign-in, and
        // the account stays signed out.
        QVERIFY(QuickItems::click(webView(), QStringLiteral("cancelButton")));
        QTRY_COMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        QVERIFY(!login()->isSigninPending());
        QVERIFY(m_bench.logText().contains(QStringLiteral("[SettingData] handleAppleSigninCancel")));
        QCOMPARE(m_bench.account(SettingKeys::accountLogin), QStringLiteral("false"));
    }

    // The provider refuses the code exchange: the error box, then a freshly shown login screen.
    void failedAppleSignInShowsTheMessage()
    {
        signOut();
        // Only the next token request fails with status 500; later slots reach the token endpoint
        // normally.
        QVERIFY(m_bench.standin().setFault(QStringLiteral("/auth/token"), QStringLiteral("http500"), {{"count", 1}}));
        ModalAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        openAppleSignIn();
        pressPageSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 30000);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("エラー"));
        // Only the fixed prefix is checked; the rest of the message comes from the failure.
        QVERIFY2(answerer.seen().first().text.startsWith(QStringLiteral("ログインに失敗しました : ")),
                 qPrintable(answerer.seen().first().text));
        QTRY_COMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
        QCOMPARE(m_bench.account(SettingKeys::accountLogin), QStringLiteral("false"));
        // Gives the freshly shown login screen time to paint before the screenshot.
        QTest::qWait(100);
        QVERIFY(Screenshots::save(login(), QStringLiteral("login_after_failed_apple")));
    }

    void selectorClickSequence_data()
    {
        QTest::addColumn<bool>("titleClick");
        QTest::addColumn<int>("clicksAtOnce");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<int>("clicksLater");
        QTest::addColumn<bool>("opens");
        // The rows work as follows. Thirty logo clicks without the title click open nothing. After
        // the title click, 30 clicks at one moment open the selector. Twenty-nine at once plus one
        // 15 s later still open it, but one 16 s later does not. After those 16 s, even 31 more
        // clicks fail, since the title click must come again. Twenty-nine clicks alone are one
        // short.
        QTest::newRow("logo only") << false << 30 << 0 << 0 << false;
        QTest::newRow("title then 30") << true << 30 << 0 << 0 << true;
        QTest::newRow("30th click at 15 s") << true << 29 << 15 << 1 << true;
        QTest::newRow("30th click at 16 s") << true << 29 << 16 << 1 << false;
        QTest::newRow("no re-arm without the title") << true << 29 << 16 << 31 << false;
        QTest::newRow("29 clicks") << true << 29 << 0 << 0 << false;
    }
    void selectorClickSequence()
    {
        QFETCH(bool, titleClick);
        QFETCH(int, clicksAtOnce);
        QFETCH(int, secondsLater);
        QFETCH(int, clicksLater);
        QFETCH(bool, opens);
        // A previous row may have left the selector open.
        root()->setProperty("showServerSelect", false);
        // A day later than any earlier row: no earlier title click counts.
        m_now = m_now.addDays(1);
        const QDateTime start = m_now;
        if (titleClick)
            QVERIFY(QuickItems::click(login(), QStringLiteral("logoLabel")));
        for (int i = 0; i < clicksAtOnce; ++i)
            QVERIFY(QuickItems::click(login(), QStringLiteral("logoImage")));
        // Set from start rather than added to the current moment, so secondsLater is the delay
        // after the title click.
        m_now = start.addSecs(secondsLater);
        for (int i = 0; i < clicksLater; ++i)
            QVERIFY(QuickItems::click(login(), QStringLiteral("logoImage")));
        QCOMPARE(rootFlag("showServerSelect"), opens);
        // The document's flag and the selector layer's visibility must both match the expected
        // outcome.
        QCOMPARE(QuickItems::isShown(login(), QStringLiteral("serverSelectLayer")), opens);
    }

    void builtInServersAndChoosing()
    {
        const ServerList::Entries builtin = ServerList::builtin();
        // Five built-in servers, the first at the default server address.
        QCOMPARE(builtin.size(), 5);
        QCOMPARE(builtin.first().address, QString::fromUtf8(ServiceConfig::kDefaultServerAddr));
        openSelector();
        QCOMPARE(root()->property("deleteServerMode").toBool(), false);
        QStringList expected;
        for (const ServerList::Entry &entry : builtin)
            expected << entry.name;
        // The server rows are followed by three action rows: add, delete and cancel.
        expected << QStringLiteral("サーバーの追加") << QStringLiteral("サーバーの削除") << QStringLiteral("キャンセル");
        QCOMPARE(rowNames(), expected);
        QCOMPARE(serverModel()->addressAt(1), builtin.at(1).address);
        // Row 5 is the first action row, which has no address.
        QCOMPARE(serverModel()->addressAt(5), QString());

        // Not the default server: shown under "サーバー".
        clickRow(builtin.at(1).name);
        // Choosing a server stores its address as the account's server and closes the selector.
        QCOMPARE(m_bench.account(SettingKeys::serverAddr), builtin.at(1).address);
        QVERIFY(!rootFlag("showServerSelect"));
        // A server other than the default shows the heading and its address on the login screen.
        QVERIFY(QuickItems::isShown(login(), QStringLiteral("serverHeading")));
        QCOMPARE(QuickItems::find(login(), QStringLiteral("serverAddress"))->property("text").toString(), builtin.at(1).address);
        QVERIFY(m_bench.logText().contains(QStringLiteral("[LoginView] change server to %1 address:%2")
                                               .arg(builtin.at(1).name, builtin.at(1).address)));
        // The default server: the label goes.
        openSelector();
        clickRow(builtin.first().name);
        QCOMPARE(m_bench.account(SettingKeys::serverAddr), builtin.first().address);
        QVERIFY(!QuickItems::isShown(login(), QStringLiteral("serverHeading")));
        QVERIFY(!QuickItems::isShown(login(), QStringLiteral("serverAddress")));
    }

    void addingAndDeletingServers()
    {
        openSelector();
        // A cancelled dialog adds nothing.
        answerAddServer(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("キャンセル"));
        clickRow(QStringLiteral("サーバーの追加"));
        // The cancelled dialog leaves the five built-in servers unchanged.
        QCOMPARE(login()->servers().size(), 5);

        answerAddServer(QStringLiteral("社内"), QStringLiteral("pbx.example.jp:8443"), QStringLiteral("追加する"));
        clickRow(QStringLiteral("サーバーの追加"));
        QVERIFY(rootFlag("showServerSelect"));
        // The sixth server is stored at index 5 of the name and address arrays, and the count
        // becomes 6.
        QCOMPARE(m_bench.account(SettingKeys::serverArrayCount), QStringLiteral("6"));
        QCOMPARE(m_bench.account(QStringLiteral("server_name_array_5")), QStringLiteral("社内"));
        QCOMPARE(m_bench.account(QStringLiteral("server_address_array_5")), QStringLiteral("pbx.example.jp:8443"));
        // Six servers plus the three action rows.
        QCOMPARE(rowNames().size(), 6 + 3);
        QCOMPARE(rowNames().at(5), QStringLiteral("社内"));

        // Delete mode lists only the servers and "キャンセル"; one deletion returns to normal mode.
        clickRow(QStringLiteral("サーバーの削除"));
        QVERIFY(root()->property("deleteServerMode").toBool());
        QCOMPARE(QuickItems::find(login(), QStringLiteral("serverSelectTitle"))->property("text").toString(),
                 QStringLiteral("削除するサーバーを選択"));
        // Six servers plus the cancel row.
        QCOMPARE(rowNames().size(), 6 + 1);
        QCOMPARE(rowNames().last(), QStringLiteral("キャンセル"));
        const QString addressBefore = m_bench.account(SettingKeys::serverAddr);
        clickRow(QStringLiteral("社内"));
        QVERIFY(!root()->property("deleteServerMode").toBool());
        QVERIFY(rootFlag("showServerSelect"));
        // Deleting the added server removes it from the stored arrays but leaves the chosen server
        // address unchanged.
        QCOMPARE(m_bench.account(SettingKeys::serverArrayCount), QStringLiteral("5"));
        QCOMPARE(m_bench.account(SettingKeys::serverAddr), addressBefore);
        QCOMPARE(rowNames().size(), 5 + 3);
        QVERIFY(!rowNames().contains(QStringLiteral("社内")));

        // "キャンセル" leaves delete mode first, then closes the selector.
        clickRow(QStringLiteral("サーバーの削除"));
        // The first cancel only leaves delete mode; the second, below, closes the selector.
        clickRow(QStringLiteral("キャンセル"));
        QVERIFY(!root()->property("deleteServerMode").toBool());
        QVERIFY(rootFlag("showServerSelect"));
        QCOMPARE(rowNames().size(), 5 + 3);
        clickRow(QStringLiteral("キャンセル"));
        QVERIFY(!rootFlag("showServerSelect"));
        // The stored list is back to the five built-in servers.
        QCOMPARE(ServerList::load(m_bench.window()->settingData()->getAccounts()).size(), 5);
    }

    void screenshots_data()
    {
        // Adds one row per colour scheme, each with a dark column.
        Screenshots::addSchemeRows();
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        Screenshots::setTheme(m_bench.window(), dark);
        // The stand-in is not the default server: the label shows it.
        m_bench.setAccount(SettingKeys::serverAddr, m_bench.standin().address());
        login()->viewWillAppear();
        QVERIFY(rootFlag("showServerFlag"));
        // An earlier slot's openSelector may have left the selector open.
        root()->setProperty("showServerSelect", false);
        // Short waits let the document repaint before each grab.
        QTest::qWait(50);
        const QString scheme = Screenshots::schemeName(dark);
        // A pixel near the top-left corner must show the scheme's background colour.
        const QColor background = login()->grab().toImage().pixelColor(5, 5);
        QCOMPARE(background, QColor(dark ? "#161d31" : "#fbfbfb"));
        QVERIFY(Screenshots::save(login(), QStringLiteral("login_") + scheme));
        openSelector();
        QTest::qWait(50);
        QVERIFY(Screenshots::save(login(), QStringLiteral("login_selector_") + scheme));
        root()->setProperty("showServerSelect", false);
        // The alert is shown by setting the document's property directly, not through a sign-in.
        root()->setProperty("showAlert", true);
        QTest::qWait(50);
        QVERIFY(Screenshots::save(login(), QStringLiteral("login_alert_") + scheme));
        root()->setProperty("showAlert", false);
        // Returns to the light scheme for anything that runs afterwards.
        Screenshots::setTheme(m_bench.window(), false);
    }
};

VANTUAI_WEBENGINE_TEST_MAIN(TstLogin)
#include "tst_login.moc"

// Single sign-on of the account-server client against the stand-in account server and its identity
// providers (VANTUAI_SSO_BASE points the endpoints at them): the silent renewal of each provider after
// an expired login, a refused or silent provider signing the user out with a message, the provider
// name check of registerSSOAccount, an occupied redirect port, a second start while the first
// one still waits for its provider, and the redirect listener on 127.0.0.1:3344: open only while an
// interactive sign-in waits for the browser (checked in the kernel's socket tables), never for a
// renewal, so that two users' programs renew at the same time. The interactive flows on the login
// screen: gui.login.
// ctest-resource-lock: port-3344
#include "listeningsockets.h"
#include "standinserver.h"

#include "mainviewhostdouble.h"
#include "api/servicelog.h"
#include "api/settingdata.h"
#include "api/ssoproviders.h"
#include "platform/browser.h"
#include "storage/settingkeys.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using LoginResult = QMap<QString, QString>;

namespace {
const QString kDemoEmail = QStringLiteral("demo@vantuai.example");
const QString kStatusPath = QStringLiteral("/api/mobile/staffOfflineStatus");
const QString kSsoLoginPath = QStringLiteral("/api/mobile/ssoLogin");

QString tokenPath(const QString &provider)
{
    return provider == QLatin1String("Google")      ? QStringLiteral("/o/oauth2/token")
           : provider == QLatin1String("Microsoft") ? QStringLiteral("/common/oauth2/v2.0/token")
                                                    : QStringLiteral("/auth/token");
}
} // namespace

class TestSingleSignOn : public QObject {
    Q_OBJECT

    StandinServer m_standin;
    // Held by pointer so init can replace it per test; m_data's settings file lives inside it, so
    // cleanup must drop m_data first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingData> m_data;
    MainViewHostDouble m_host;
    // Every URL the program asked the platform browser to open, recorded by the opener set in
    // initTestCase instead of a real browser.
    QList<QUrl> m_browserUrls;

    // Merges rather than replaces: the stored accounts are read, only the given keys are
    // overwritten, and the whole map is saved back. With {cookie: x} on a map holding serverAddr,
    // both keys remain.
    static void setAccounts(SettingData *data, const SettingsMap &values)
    {
        SettingsMap accounts = data->getAccounts();
        for (auto it = values.begin(); it != values.end(); ++it)
            accounts[it.key()] = it.value();
        data->save_accounts(accounts);
    }
    void setAccounts(const SettingsMap &values) { setAccounts(m_data.get(), values); }
    QString account(const QString &key) const { return m_data->getAccounts().value(key); }
    // A signed-in single sign-on user: provider tokens as the stand-in granted them, a login cookie
    // from ssoLogin.
    bool signInWith(const QString &provider, SettingData *data = nullptr, const QString &email = kDemoEmail)
    {
        if (!data)
            data = m_data.get();
        const QJsonObject tokens = m_standin.control(QStringLiteral("sso-grant"),
                                                     {{"provider", provider.toLower()}, {"email", email}});
        // The Apple client secret is stored for every provider, so the same account shape serves
        // all three rows.
        setAccounts(data, {{SettingKeys::signinType, provider},
                           {SettingKeys::accessToken, tokens.value("access_token").toString()},
                           {SettingKeys::refreshToken, tokens.value("refresh_token").toString()},
                           {SettingKeys::idToken, tokens.value("id_token").toString()},
                           {SettingKeys::appleClientSecret, QStringLiteral("demo-apple-client-secret")}});
        // The spy exists before registerSSOAccount runs, so an emission during the call is
        // recorded too. Any failure or a 10 s timeout makes the helper return false.
        QSignalSpy result(data, &SettingData::signal_login_result);
        data->registerSSOAccount(provider, false);
        if (!result.wait(10000) || result.at(0).at(0).value<LoginResult>().value("success") != QLatin1String("true"))
            return false;
        // Signed in only once ssoLogin has left a cookie in the accounts; an empty cookie counts
        // as failure.
        setAccounts(data, {{SettingKeys::accountLogin, QStringLiteral("true")}});
        return !data->getAccounts().value(SettingKeys::cookie).isEmpty();
    }
    // Any provider other than "Google" starts the Microsoft sign-in.
    void startSignin(const QString &provider)
    {
        if (provider == QLatin1String("Google"))
            m_data->onGoogleSignin();
        else
            m_data->onMicrosoftSignin();
    }
    // Compares only the path before '?': "/api/mobile/ssoLogin?x=1" matches kSsoLoginPath. from is
    // a snapshot of requestCount, so only requests logged after that point are searched.
    QList<LoggedRequest> requestsTo(const QString &path, int from = 0) const
    {
        QList<LoggedRequest> found;
        for (const LoggedRequest &request : m_standin.requests(from)) {
            if (request.path.section(QLatin1Char('?'), 0, 0) == path)
                found.append(request);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_standin.startTrusted(&error), qPrintable(error));
        qputenv(qPrintable(SsoProvider::baseVariable()), m_standin.ssoBase().toUtf8());
        Browser::setOpener([this](const QUrl &url) {
            m_browserUrls.append(url);
            return true;
        });
    }
    void cleanupTestCase() { Browser::setOpener({}); }

    void init()
    {
        QVERIFY(m_standin.control(QStringLiteral("reset")).value(QStringLiteral("ok")).toBool());
        m_host = MainViewHostDouble();
        m_browserUrls.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<SettingData>(m_dir->filePath(QStringLiteral("sftpdata")), &m_host);
        setAccounts({{SettingKeys::serverAddr, m_standin.address()}});
    }
    // m_data is destroyed before the directory that holds its settings file.
    void cleanup()
    {
        m_data.reset();
        m_dir.reset();
    }

    // Each row gives a configured endpoint, a base and the URL withBase must produce. An empty or
    // unparsable base leaves the endpoint as configured.
    void endpointsFollowTheBase_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("host, scheme and port replaced, path and query kept")
            << "https://people.example/v1/people/me?personFields=emailAddresses,names" << "http://127.0.0.1:8444"
            << "http://127.0.0.1:8444/v1/people/me?personFields=emailAddresses,names";
        QTest::newRow("a base without port takes the scheme's default")
            << "https://login.example:9000/common/oauth2/v2.0/token" << "https://idp.example"
            << "https://idp.example/common/oauth2/v2.0/token";
        QTest::newRow("no base") << "https://appleid.example/auth/token" << "" << "https://appleid.example/auth/token";
        QTest::newRow("unusable base is ignored") << "https://appleid.example/auth/token" << "not a url"
                                                  << "https://appleid.example/auth/token";
    }
    void endpointsFollowTheBase()
    {
        QFETCH(QString, configured);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(SsoProvider::withBase(QUrl(configured), base).toString(), expected);
    }

    void silentRenewal_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("Google") << "Google";
        QTest::newRow("Microsoft") << "Microsoft";
        QTest::newRow("Apple") << "Apple";
    }
    // An expired login: "Unauthenticated", the renewal from the refresh token without a browser, a
    // new cookie, and the request repeated with it.
    void silentRenewal()
    {
        QFETCH(QString, provider);
        m_data->setTiming({30000, 50, 1500});
        QVERIFY(signInWith(provider));
        const QString oldCookie = account(SettingKeys::cookie);
        const QString oldToken = account(provider == "Apple" ? SettingKeys::idToken : SettingKeys::accessToken);
        QVERIFY(m_standin.control(QStringLiteral("expire-sessions")).value("expired").toInt() >= 1);
        const int from = m_standin.requestCount();

        QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
        QSignalSpy status(m_data.get(), &SettingData::signal_onlinestatus_update);
        m_data->getOnLineStatus();
        // Two status requests: the refused one and the one repeated after the renewal.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(kStatusPath, from).size() >= 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_data->isLoginInProgress(), 10000);

        // Silent means no browser, no web view and no login result signal; the user simply stays
        // signed in.
        QCOMPARE(m_browserUrls.size(), 0);
        QCOMPARE(m_host.webViewUrls.size(), 0);
        QCOMPARE(result.count(), 0);
        QCOMPARE(account(SettingKeys::accountLogin), QStringLiteral("true"));
        const QString newCookie = account(SettingKeys::cookie);
        QVERIFY(!newCookie.isEmpty() && newCookie != oldCookie);
        // Exactly one refresh, using the refresh-token grant, against that provider's token
        // endpoint.
        const QList<LoggedRequest> refresh = requestsTo(tokenPath(provider), from);
        QCOMPARE(refresh.size(), 1);
        QVERIFY2(refresh.first().body.contains(QStringLiteral("grant_type=refresh_token")), qPrintable(refresh.first().body));
        const QString newToken = account(provider == "Apple" ? SettingKeys::idToken : SettingKeys::accessToken);
        QVERIFY(!newToken.isEmpty() && newToken != oldToken);
        const QList<LoggedRequest> sso = requestsTo(kSsoLoginPath, from);
        QCOMPARE(sso.size(), 1);
        // ssoLogin received the renewed token, which is what produced the new cookie.
        QVERIFY2(sso.first().body.contains(QStringLiteral("\"accesstoken\":\"%1\"").arg(newToken)), qPrintable(sso.first().body));
        // The repeated request carries the new cookie.
        const QList<LoggedRequest> statusRequests = requestsTo(kStatusPath, from);
        QCOMPARE(statusRequests.last().header(QStringLiteral("Cookie")), newCookie);
        QTRY_VERIFY(status.count() >= 1);
        // A renewal never opens the redirect listener, checked in the kernel's socket tables.
        QVERIFY2(!tcpPortListening(SettingData::kRedirectPort), "a listener is left after the renewal");
    }

    // Six rows, one per provider and failure, e.g. "Google refused" and "Google silent provider".
    void failedRenewalSignsOut_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("failure");
        for (const char *provider : {"Google", "Microsoft", "Apple"}) {
            QTest::addRow("%s refused", provider) << provider << "refused";
            QTest::addRow("%s silent provider", provider) << provider << "timeout";
        }
    }
    // The refresh refused (invalid_grant) or never answered (the stand-in sleeps past the timeout):
    // the user is signed out with a message, and the flag is clear for the next sign-in.
    void failedRenewalSignsOut()
    {
        QFETCH(QString, provider);
        QFETCH(QString, failure);
        QVERIFY(signInWith(provider));
        // Timing is shortened only after signInWith, so the sign-in itself runs with the default
        // timing.
        m_data->setTiming({800, 200, 2000});
        if (failure == QLatin1String("refused"))
            m_standin.control(QStringLiteral("identity"), {{"refuse_refresh", true}});
        else
            QVERIFY(m_standin.setFault(tokenPath(provider), QStringLiteral("delay"), {{"seconds", 3}, {"count", 1}}));

        QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
        m_data->autoLogin();
        // autoLogin returns at once with the renewal still running; the outcome arrives as a
        // signal.
        QVERIFY(m_data->isLoginInProgress());
        QVERIFY(result.wait(10000));
        const LoginResult userInfo = result.at(0).at(0).value<LoginResult>();
        QCOMPARE(userInfo.value("type"), provider);
        QCOMPARE(userInfo.value("success"), QStringLiteral("false"));
        // A provider that never answers yields the fixed timeout text; a refusal only has to carry
        // some message.
        if (failure == QLatin1String("timeout"))
            QCOMPARE(userInfo.value("message"), SsoTexts::timeout());
        else
            QVERIFY(!userInfo.value("message").isEmpty());
        QVERIFY(!m_data->isLoginInProgress());
        // Signed out: the login flag is "false", the main view is refreshed once, and no browser
        // was opened for a new sign-in.
        QCOMPARE(account(SettingKeys::accountLogin), QStringLiteral("false"));
        QCOMPARE(m_host.updateMainViewCalls, 1);
        QCOMPARE(m_browserUrls.size(), 0);
    }

    // Provider names are case sensitive: "Apple" is accepted in silentRenewal, "apple" is not.
    void unknownProviderSendsNothing_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("lower case apple") << "apple";
        QTest::newRow("empty") << "";
    }
    void unknownProviderSendsNothing()
    {
        QFETCH(QString, provider);
        QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
        // The failure is emitted during the call itself, since the count is checked without
        // waiting.
        m_data->registerSSOAccount(provider, false);
        QCOMPARE(result.count(), 1);
        const LoginResult expected{{"type", provider}, {"success", "false"}, {"message", "Provider not support"}};
        QCOMPARE(result.at(0).at(0).value<LoginResult>(), expected);
        // A request would have been created synchronously; none was.
        QCOMPARE(m_data->findChildren<QNetworkReply *>().size(), 0);
    }

    void occupiedRedirectPortIsReported_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("Google") << "Google";
        QTest::newRow("Microsoft") << "Microsoft";
    }
    void occupiedRedirectPortIsReported()
    {
        QFETCH(QString, provider);
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, SettingData::kRedirectPort));
        QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
        if (provider == QLatin1String("Google"))
            m_data->onGoogleSignin();
        else
            m_data->onMicrosoftSignin();
        QCOMPARE(result.count(), 1);
        const LoginResult expected{{"type", provider}, {"success", "false"}, {"message", SsoTexts::portInUse(3344)}};
        QCOMPARE(result.at(0).at(0).value<LoginResult>(), expected);
        QCOMPARE(m_browserUrls.size(), 0);
    }

    // Eight rows: Google and Microsoft, each ending in success, a refused code, a cancel or a
    // timeout.
    void interactiveSigninEndsItsListener_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("ending");
        for (const char *provider : {"Google", "Microsoft"}) {
            for (const char *ending : {"signed in", "provider refuses the code", "cancelled", "timed out"})
                QTest::addRow("%s %s", provider, ending) << provider << ending;
        }
    }
    // The listener on 127.0.0.1:3344 is there while the browser is out, and gone in the kernel's
    // tables once the sign-in has ended, however it ended; a browser that comes back after a cancel
    // finds nothing listening.
    void interactiveSigninEndsItsListener()
    {
        QFETCH(QString, provider);
        QFETCH(QString, ending);
        QVERIFY2(!tcpPortListening(SettingData::kRedirectPort), "port 3344 is in use before the test");
        SettingData::Timing timing = m_data->timing();
        // Only the timed-out row shortens the sign-in timeout, to 1.5 s; the other rows keep the
        // current timing.
        if (ending == QLatin1String("timed out"))
            timing.signinTimeoutMs = 1500;
        m_data->setTiming(timing);
        if (ending == QLatin1String("provider refuses the code")) // the client's and the flow's token requests
            QVERIFY(m_standin.setFault(tokenPath(provider), QStringLiteral("http500"), {{"count", 2}}));

        QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
        startSignin(provider);
        // The browser is requested synchronously and the listener is already open when start
        // returns.
        QCOMPARE(m_browserUrls.size(), 1);
        QVERIFY2(tcpPortListening(SettingData::kRedirectPort), "no listener while the browser is out");

        QProcess browser;
        const auto playBrowser = [&]() {
            browser.start(QStringLiteral("python3"), {QStringLiteral(VANTUAI_SOURCE_DIR "/tools/demo/sso-browser"),
                                                      m_browserUrls.first().toString(QUrl::FullyEncoded)});
        };
        // Cancelling closes the listener during the call. The script run afterwards finds no one
        // on the port and exits 1. No result signal is sent and no flow remains.
        if (ending == QLatin1String("cancelled")) {
            m_data->cancelSignin();
            QVERIFY(!tcpPortListening(SettingData::kRedirectPort));
            playBrowser();
            QTRY_VERIFY_WITH_TIMEOUT(browser.state() == QProcess::NotRunning, 15000);
            QCOMPARE(browser.exitCode(), 1); // "the program's listener did not answer"
            QCOMPARE(result.count(), 0);
            QVERIFY(!m_data->currentOAuthFlow());
            return;
        }
        // In the timed-out row no browser runs, so only the sign-in timer can end the flow.
        if (ending != QLatin1String("timed out"))
            playBrowser();
        // On a timeout the script's output and errors become the failure message.
        QVERIFY2(result.wait(15000), QByteArray(browser.readAll() + browser.readAllStandardError()).constData());
        // The result is the sign-in's end: the port is free at that moment already.
        QVERIFY2(!tcpPortListening(SettingData::kRedirectPort), qPrintable(ending));
        const LoginResult userInfo = result.at(0).at(0).value<LoginResult>();
        QCOMPARE(userInfo.value("type"), provider);
        // Only the "signed in" row succeeds; refused, timed-out and cancelled sign-ins report
        // "false".
        QCOMPARE(userInfo.value("success"), QLatin1String(ending == QLatin1String("signed in") ? "true" : "false"));
        if (ending == QLatin1String("timed out"))
            QCOMPARE(userInfo.value("message"), SsoTexts::signinTimedOut());
        else
            QTRY_VERIFY_WITH_TIMEOUT(browser.state() == QProcess::NotRunning, 15000);
        QCOMPARE(result.count(), 1);
        // The flow object may be released after the signal, hence the retrying check.
        QTRY_VERIFY(!m_data->currentOAuthFlow());
        QVERIFY(!tcpPortListening(SettingData::kRedirectPort));
    }

    void concurrentRenewalsUnderTwoHomes_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("Google") << "Google";
        QTest::newRow("Microsoft") << "Microsoft";
    }
    // Two users on one machine, each with the program under their own home (their own settings
    // database), renew at the same moment while a third program holds port 3344 (a sign-in in its
    // browser): both renewals go through and both users stay signed in.
    void concurrentRenewalsUnderTwoHomes()
    {
        QFETCH(QString, provider);
        QTemporaryDir secondHome;
        // The second home has its own settings file and no host double; only its server address is
        // set before signing in.
        SettingData second(secondHome.filePath(QStringLiteral("sftpdata")));
        setAccounts(&second, {{SettingKeys::serverAddr, m_standin.address()}});
        QVERIFY(signInWith(provider));
        QVERIFY(signInWith(provider, &second, QStringLiteral("sato@vantuai.example")));
        // Indexed like homes and results below: entry 0 is the first home, entry 1 the second.
        const QString cookies[] = {account(SettingKeys::cookie), second.getAccounts().value(SettingKeys::cookie)};
        QVERIFY(m_standin.control(QStringLiteral("expire-sessions")).value("expired").toInt() >= 2);

        // Holding the redirect port proves renewals do not need it: a renewal that tried to listen
        // would fail here.
        QTcpServer otherProgram;
        QVERIFY(otherProgram.listen(QHostAddress::LocalHost, SettingData::kRedirectPort));
        const int from = m_standin.requestCount();
        QSignalSpy firstResult(m_data.get(), &SettingData::signal_login_result);
        QSignalSpy secondResult(&second, &SettingData::signal_login_result);
        QSignalSpy *const results[] = {&firstResult, &secondResult};
        // Both renewals start back to back, so they run at the same time.
        m_data->autoLogin();
        second.autoLogin();
        QVERIFY(m_data->isLoginInProgress() && second.isLoginInProgress());
        QTRY_VERIFY_WITH_TIMEOUT(!m_data->isLoginInProgress() && !second.isLoginInProgress(), 15000);

        SettingData *const homes[] = {m_data.get(), &second};
        for (int i = 0; i < 2; ++i) {
            const SettingsMap accounts = homes[i]->getAccounts();
            // For each home: no login result signal, still signed in, and a cookie different from
            // the one before expiry.
            QCOMPARE(results[i]->count(), 0);
            QCOMPARE(accounts.value(SettingKeys::accountLogin), QStringLiteral("true"));
            QVERIFY(!accounts.value(SettingKeys::cookie).isEmpty() && accounts.value(SettingKeys::cookie) != cookies[i]);
        }
        // One refresh and one ssoLogin per home, so neither renewal was repeated or lost.
        QCOMPARE(requestsTo(tokenPath(provider), from).size(), 2);
        QCOMPARE(requestsTo(kSsoLoginPath, from).size(), 2);
        QCOMPARE(m_browserUrls.size(), 0);
        // Once the other program's listener is closed, nothing else listens, so neither renewal
        // left a listener.
        otherProgram.close();
        QVERIFY(!tcpPortListening(SettingData::kRedirectPort));
    }

    // Microsoft's code exchange waits (the provider is slow) when the user starts Google sign-in: the
    // first flow ends, its late answer is dropped, and only Google's result comes.
    void secondStartWhileTheFirstWaits()
    {
        // Delays the next two answers from Microsoft's token endpoint by 2 s each.
        QVERIFY(m_standin.setFault(tokenPath("Microsoft"), QStringLiteral("delay"), {{"seconds", 2}, {"count", 2}}));
        QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
        m_data->onMicrosoftSignin();
        // QPointer turns null when the flow object is destroyed, which is how the abandonment is
        // observed.
        QPointer<QOAuth2AuthorizationCodeFlow> first = m_data->currentOAuthFlow();
        QCOMPARE(m_browserUrls.size(), 1);
        const int from = m_standin.requestCount();
        QProcess browser;
        browser.start(QStringLiteral("python3"), {QStringLiteral(VANTUAI_SOURCE_DIR "/tools/demo/sso-browser"),
                                                  m_browserUrls.first().toString()});
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(tokenPath("Microsoft"), from).isEmpty(), 15000);
        // The script may already have ended, so either outcome passes.
        QVERIFY(browser.waitForFinished(15000) || browser.state() == QProcess::NotRunning);

        // Starting Google destroys the waiting Microsoft flow during the call and opens a second
        // browser URL.
        m_data->onGoogleSignin();
        QVERIFY(first.isNull());
        QCOMPARE(m_browserUrls.size(), 2);
        QProcess google;
        google.start(QStringLiteral("python3"), {QStringLiteral(VANTUAI_SOURCE_DIR "/tools/demo/sso-browser"),
                                                 m_browserUrls.last().toString()});
        QVERIFY2(result.wait(15000), QByteArray(google.readAll() + google.readAllStandardError()).constData());
        QCOMPARE(result.count(), 1);
        const LoginResult userInfo = result.at(0).at(0).value<LoginResult>();
        QCOMPARE(userInfo.value("type"), QStringLiteral("Google"));
        QCOMPARE(userInfo.value("success"), QStringLiteral("true"));
        // Microsoft's late token answer was dropped: no user name was stored, and its profile
        // endpoint /v1.0/me was never called.
        QCOMPARE(account(SettingKeys::microsoftUserName), QString());
        QCOMPARE(requestsTo(QStringLiteral("/v1.0/me"), from).size(), 0);
        google.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestSingleSignOn)
#include "tst_singlesignon.moc"

// SettingData's account-server client against the running stand-in over HTTPS: the exact requests,
// sign-in, the expired-login repair, the lists, the status, the version check and the faults.
#include "accountrequests.h"
#include "api/settingdata.h"
#include "base/logger.h"
#include "session/directory.h"
#include "mainviewhostdouble.h"
#include "serviceconfig.h"
#include "standinserver.h"
#include "storage/settingkeys.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using LoginResult = QMap<QString, QString>;

namespace {
// Account that signIn() uses. Every test that calls signIn() needs the server to accept this
// address together with kPassword, because signIn() returns false on any refusal.
const QString kDemoEmail = QStringLiteral("demo@vantuai.example");
const QString kPassword = QStringLiteral("password");
// The three status operations share this one path. The server's log tells them apart only by
// method: GET, PATCH and DELETE, as requestFrame_data lists them.
const QString kStatusPath = QStringLiteral("/api/mobile/staffOfflineStatus");

// Maps each operation name that run() accepts to the path the server logs for it. registerAccount
// maps to the login path. An unknown name gives an empty QString from QMap::value, so a misspelt
// operation shows up as a failed path comparison.
QString pathOf(const QString &operation)
{
    // Built once, on the first call, and shared by every later call.
    static const QMap<QString, QString> paths{
        {QStringLiteral("checkVersion"), QStringLiteral("/api/mobile/checkVersion")},
        {QStringLiteral("registerAccount"), QStringLiteral("/api/mobile/login")},
        {QStringLiteral("getAddressContactList"), QStringLiteral("/api/mobile/getDirectories")},
        {QStringLiteral("getHistoryDataList"), QStringLiteral("/api/mobile/callHistory")},
        {QStringLiteral("getOutlinePhoneNumber"), QStringLiteral("/api/mobile/getPhoneNumber")},
        {QStringLiteral("getOnLineStatus"), kStatusPath},
        {QStringLiteral("setOnLineStatus"), kStatusPath},
        {QStringLiteral("clearOnLineStatus"), kStatusPath},
    };
    return paths.value(operation);
}
} // namespace

namespace {
// An entry told apart from every other of the stand-in's company: kind, id and name.
QString entryKey(const DirectoryEntry &entry)
{
    // The id and the kind are kept apart by slashes, but the family and given names are joined
    // with no separator. For example, category "staffs", id 1, family 山田 and given 太郎 give
    // "staffs/1/山田太郎".
    return QStringLiteral("%1/%2/%3%4").arg(entry.category).arg(entry.id).arg(entry.familyName, entry.givenName);
}

// The stand-in's company of that size as it prints it (its directory order), one entryKey a line.
QStringList printedDirectory(int size)
{
    // Runs the server's script with python3 and reads its stdout as a JSON array. The result is
    // empty if the process is not done within 60 s or python3 cannot start, and callers see that
    // as a size mismatch against 130.
    QProcess printer;
    printer.start(QStringLiteral("python3"), {QStringLiteral(VANTUAI_SOURCE_DIR "/tools/standin/standin.py"),
                                              QStringLiteral("--print-directory"), QStringLiteral("--directory-size"),
                                              QString::number(size)});
    // The wait is 60 000 ms. A timeout and a failed start both end here with an empty list.
    if (!printer.waitForFinished(60000))
        return {};
    QStringList keys;
    // Output that is not a JSON array parses to an empty document, whose array() is empty, so no
    // keys are added. Each item goes through DirectoryEntry::fromJson before entryKey, so keys
    // compare like for like with the received entries.
    for (const QJsonValue &item : QJsonDocument::fromJson(printer.readAllStandardOutput()).array())
        keys.append(entryKey(DirectoryEntry::fromJson(item.toObject())));
    return keys;
}
} // namespace

// Every test slot gets a fresh SettingData and database from init(), against one server that
// initTestCase() starts and init() resets. Each *_data slot feeds the rows of the slot with the
// same name.
class TestSettingData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void requestFrame_data();
    void requestFrame();
    void emptyCookieSendsNoCookieHeader();

    void loginSuccess_data();
    void loginSuccess();
    void loginRefused_data();
    void loginRefused();
    void silentLogin_data();
    void silentLogin();
    void autoLoginWhileSignedOutDoesNothing();

    void expiredLoginIsRepaired_data();
    void expiredLoginIsRepaired();
    void refusedAfterReloginSignsOut_data();
    void refusedAfterReloginSignsOut();
    void successAsText_data();
    void successAsText();

    void directoryPages_data();
    void directoryPages();
    void directoryFailureKeepsPages();
    void directoryPagesOutOfOrder();
    void directoryPageFailing_data();
    void directoryPageFailing();
    void directoryPagesExpireTogether();
    void directoryHoldsOneLoad();
    void historyPages_data();
    void historyPages();
    void lateRepeatOfSupersededHistoryLoadIsDropped();
    void nextPageOnAnotherHostIsRefused_data();
    void nextPageOnAnotherHostIsRefused();
    void outboundNumbers_data();
    void outboundNumbers();

    void onlineStatus_data();
    void onlineStatus();
    void versionCheck_data();
    void versionCheck();

    void faultsTakeFailurePath_data();
    void faultsTakeFailurePath();

private:
    // Merges values into the client's current accounts and saves the whole map. Keys that are not
    // named keep their values, and keys that are named are overwritten.
    void setAccounts(const SettingsMap &values);
    // Returns false on a timeout of 10 s or on a refused login. Callers wrap it in QVERIFY.
    bool signIn();
    // Starts one client operation with fixed arguments. Directory asks for page 1, history for the
    // first page (an empty URL), and the status change for a name with "60".
    void run(const QString &operation);
    // Waits until the client has handled every reply of the requests it sent since `since`.
    bool waitForReplies(QSignalSpy &finished, int count);
    // Reads the database file through a second connection, so it shows what was written to disk,
    // not the client's in-memory map.
    SettingsMap storedAccounts() const; // read from the database file through its own connection
    // Polls the server's log of requests from index from onward. The result may hold fewer than
    // count entries after 15 s, so callers check its size.
    QList<LoggedRequest> waitForRequests(int from, int count);

    // Started once for the whole run and reset before each test, so each test starts from the
    // server's reset state.
    StandinServer m_standin;
    // Held by pointer so cleanup() can remove the directory only after m_data has closed the
    // database inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingData> m_data;
    // SettingData gets its address in init(). Reassigning it in init() clears updateMainViewCalls
    // and alerts between tests while keeping that address the same.
    MainViewHostDouble m_host;
};

void TestSettingData::initTestCase()
{
    QString error;
    // If the server cannot start, error is reported and QtTest runs none of the test slots, since
    // a failure in initTestCase skips them.
    QVERIFY2(m_standin.startTrusted(&error), qPrintable(error));
}

void TestSettingData::init()
{
    // The reset must answer ok = true before any client exists for this test.
    QVERIFY(m_standin.control(QStringLiteral("reset")).value(QStringLiteral("ok")).toBool());
    // Clears the counters and the recorded alerts that the previous test left on this reused
    // member.
    m_host = MainViewHostDouble();
    m_dir = std::make_unique<QTemporaryDir>();
    // A new temporary directory means a new, empty database file named "sftpdata" for each test.
    m_data = std::make_unique<SettingData>(m_dir->filePath(QStringLiteral("sftpdata")), &m_host);
    // Points the client at this server before any request is made. Every later setAccounts() keeps
    // this key, since it merges.
    setAccounts({{SettingKeys::serverAddr, m_standin.address()}});
}

void TestSettingData::cleanup()
{
    m_data.reset(); // closes the default database connection before the next test opens one
    // Runs after m_data.reset(), so the directory is removed only once nothing holds its database
    // file open.
    m_dir.reset();
}

void TestSettingData::setAccounts(const SettingsMap &values)
{
    // Read, modify, write. For example, setAccounts({{accountLogin, "true"}}) after signIn() keeps
    // the stored e-mail, password and cookie.
    SettingsMap accounts = m_data->getAccounts();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        accounts.insert(it.key(), it.value());
    m_data->save_accounts(accounts);
}

// Signs in as the demo user and marks the account signed in, as the login screen does.
bool TestSettingData::signIn()
{
    // Manual is stored explicitly here. loginSuccess shows that the client reports Manual even
    // when no type is stored.
    setAccounts({{SettingKeys::accountEmail, kDemoEmail},
                 {SettingKeys::accountPassword, kPassword},
                 {SettingKeys::signinType, QStringLiteral("Manual")}});
    // The spy must exist before registerAccount() so that it catches the emission that follows.
    QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
    m_data->registerAccount(false);
    // Short-circuit: result.at(0) is read only after wait() has seen an emission. Success is the
    // text "true", not a bool.
    if (!result.wait(10000) || result.at(0).at(0).value<LoginResult>().value(QStringLiteral("success")) != "true")
        return false;
    // The client does not set accountLogin itself (see loginSuccess), so requests that need a
    // signed-in account depend on this step.
    setAccounts({{SettingKeys::accountLogin, QStringLiteral("true")}});
    return true;
}

void TestSettingData::run(const QString &operation)
{
    // A plain if chain over the names that pathOf() knows. Each branch calls the matching
    // SettingData method once.
    if (operation == QLatin1String("checkVersion"))
        m_data->checkVersion();
    else if (operation == QLatin1String("registerAccount"))
        m_data->registerAccount(false);
    else if (operation == QLatin1String("getAddressContactList"))
        m_data->getAddressContactList(1);
    else if (operation == QLatin1String("getHistoryDataList"))
        m_data->getHistoryDataList(QString());
    else if (operation == QLatin1String("getOutlinePhoneNumber"))
        m_data->getOutlinePhoneNumber();
    else if (operation == QLatin1String("getOnLineStatus"))
        m_data->getOnLineStatus();
    else if (operation == QLatin1String("setOnLineStatus"))
        m_data->setOnLineStatus(QStringLiteral("会議中"), QStringLiteral("60"));
    else if (operation == QLatin1String("clearOnLineStatus"))
        m_data->clearOnLineStatus();
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
}

// The access manager reports a reply finished just before the client's own handler runs in the same
// emission; one more turn of the event loop lets that handler finish.
bool TestSettingData::waitForReplies(QSignalSpy &finished, int count)
{
    // Each wait() returns after one emission, so the loop runs until count replies have finished.
    // It gives up with false when any single wait passes 15 s with none.
    while (finished.count() < count) {
        if (!finished.wait(15000))
            return false;
    }
    QCoreApplication::processEvents();
    return true;
}

// The name "verify" keeps this connection apart from the client's default one, so both can use the
// same file.
SettingsMap TestSettingData::storedAccounts() const
{
    SettingsMap map;
    const QString name = QStringLiteral("verify");
    {
        // The inner block destroys db and query before removeDatabase(). Otherwise Qt warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_data->databaseFile());
        // If the file cannot be opened, the map stays empty.
        if (db.open()) {
            QSqlQuery query(db);
            // Only rows with Category=1 are read. Every comparison with getAccounts() or an
            // earlier storedAccounts() covers just these rows.
            query.exec(QStringLiteral("SELECT Key, Value FROM settings WHERE Category=1"));
            while (query.next())
                map.insert(query.value(0).toString(), query.value(1).toString());
        }
    }
    // Removed on each call, so the next call can add the same name again.
    QSqlDatabase::removeDatabase(name);
    return map;
}

QList<LoggedRequest> TestSettingData::waitForRequests(int from, int count)
{
    QList<LoggedRequest> requests;
    // One deadline for the whole poll, 15 s in total rather than per check.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        requests = m_standin.requests(from);
        // Returns as soon as count requests are logged, so later requests may be missing from the
        // result.
        if (requests.size() >= count)
            break;
        // qWait keeps the event loop running, so the client can go on sending while the log is
        // polled.
        QTest::qWait(20);
    }
    return requests;
}

// ---- Request frame ------------------------------------------------------------------------------

void TestSettingData::requestFrame_data()
{
    // body is compared byte for byte, so the key order and the JSON types are part of what is
    // checked.
    QTest::addColumn<QString>("operation");
    // method is the HTTP verb the server logged for the request.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("body");
    // Whether the stored cookie must go out with the request.
    QTest::addColumn<bool>("withCookie");

    // The version check sends no cookie even though signIn() has stored one.
    QTest::newRow("version check: GET, no cookie") << "checkVersion" << "GET" << "" << false;
    // The login sends no cookie either, and its body holds the stored e-mail and password in that
    // order.
    QTest::newRow("login: compact body, email first, no cookie")
        << "registerAccount" << "POST" << R"({"email":"demo@vantuai.example","password":"password"})" << false;
    // limit is a JSON number and page is a JSON string in the same body.
    QTest::newRow("directory: limit as number, page as text")
        << "getAddressContactList" << "POST" << R"({"limit":20,"page":"1"})" << true;
    QTest::newRow("history: GET") << "getHistoryDataList" << "GET" << "" << true;
    QTest::newRow("outbound numbers: POST, empty body") << "getOutlinePhoneNumber" << "POST" << "" << true;
    QTest::newRow("status: GET") << "getOnLineStatus" << "GET" << "" << true;
    // Name and duration come from run()'s fixed arguments.
    QTest::newRow("status change: PATCH with duration and name")
        << "setOnLineStatus" << "PATCH" << R"({"duration":"60","name":"会議中"})" << true;
    QTest::newRow("status clear: DELETE") << "clearOnLineStatus" << "DELETE" << "" << true;
}

void TestSettingData::requestFrame()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, body);
    QFETCH(bool, withCookie);
    // signIn() first, so a cookie exists for the rows that must carry it.
    QVERIFY(signIn());
    const QString cookie = m_data->getAccounts().value(SettingKeys::cookie);
    // A cookie stored by the sign-in is what the Cookie header is later compared with.
    QVERIFY(!cookie.isEmpty());

    // Requests logged before this mark, including the sign-in, are left out of the check.
    const int mark = m_standin.requestCount();
    run(operation);
    const QList<LoggedRequest> sent = waitForRequests(mark, 1);
    QVERIFY(!sent.isEmpty());
    const LoggedRequest &request = sent.first();
    QCOMPARE(request.method, method);
    // The logged path is compared with the same table that run() is keyed on.
    QCOMPARE(request.path, pathOf(operation));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    // Counted in UTF-8 bytes, not characters. The status-change body is 30 characters but 36
    // bytes, because each of its three CJK characters takes 3 bytes. Empty bodies give "0".
    QCOMPARE(request.header(QStringLiteral("Content-Length")), QString::number(body.toUtf8().size()));
    // The same service credential goes on every request, the login and the version check included.
    QCOMPARE(request.header(QStringLiteral("Authorization")), QString::fromLatin1(ServiceConfig::kBasicCredential));
    QCOMPARE(request.header(QStringLiteral("Origin")), m_standin.address());
    QCOMPARE(request.header(QStringLiteral("User-Agent")), QStringLiteral("deviceInfo:desktop-windows ver:1.1.8"));
    // The header must be absent, not empty, on the rows without a cookie.
    QCOMPARE(request.hasHeader(QStringLiteral("Cookie")), withCookie);
    if (withCookie)
        QCOMPARE(request.header(QStringLiteral("Cookie")), cookie);
}

void TestSettingData::emptyCookieSendsNoCookieHeader()
{
    // Signed in but without a cookie: the 401 answer would start the repair, keep it out of the test.
    m_data->setTiming({30000, 600000, 600000});
    // accountLogin is true while the cookie is an empty string, so the client counts as signed in
    // with nothing to send.
    setAccounts({{SettingKeys::accountLogin, QStringLiteral("true")}, {SettingKeys::cookie, QString()}});
    const int mark = m_standin.requestCount();
    m_data->getOnLineStatus();
    const QList<LoggedRequest> sent = waitForRequests(mark, 1);
    // One request is logged at the moment the first arrives. The long timings above keep any
    // repeat out of the wait.
    QCOMPARE(sent.size(), 1);
    QVERIFY(!sent.first().hasHeader(QStringLiteral("Cookie")));
    // Content-Length is still sent, as "0", with no body.
    QCOMPARE(sent.first().header(QStringLiteral("Content-Length")), QStringLiteral("0"));
}

// ---- Sign-in ------------------------------------------------------------------------------------

void TestSettingData::loginSuccess_data()
{
    // The remaining columns are what the login answer must leave in the database for this account.
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sipUser");
    QTest::addColumn<QString>("sipPassword");

    QTest::newRow("demo user") << kDemoEmail << "1" << "山田 太郎" << "demo_vantu_1001" << "vantu-sip-1001-secret";
    // The SIP password in this row is 16 characters long.
    QTest::newRow("password of exactly one block")
        << "suzuki@vantuai.example" << "3" << "鈴木 一郎" << "demo_vantu_1003" << "sip1003-16-bytes";
    // A 10-character SIP user gives a key that is too short: stored empty, the login still succeeds.
    QTest::newRow("key too short") << "shortkey@vantuai.example" << "4" << "高橋 健太" << "shortkey04" << "";
}

void TestSettingData::loginSuccess()
{
    QFETCH(QString, email);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, sipUser);
    QFETCH(QString, sipPassword);
    // Only the e-mail changes between rows; every account signs in with kPassword.
    setAccounts({{SettingKeys::accountEmail, email}, {SettingKeys::accountPassword, kPassword}});

    QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
    m_data->registerAccount(false);
    QVERIFY(result.wait(10000));
    // Exactly one result: a second emission would show the login reported twice.
    QCOMPARE(result.count(), 1);
    // type is Manual although no signinType was stored in this fresh database, and message is
    // empty on success.
    const LoginResult expected{{"type", "Manual"}, {"success", "true"}, {"message", ""}};
    QCOMPARE(result.at(0).at(0).value<LoginResult>(), expected);

    // Checked on disk, so a value held only in memory would fail here.
    const SettingsMap stored = storedAccounts();
    // Both Set-Cookie lines, attributes dropped, in the order the server sent them.
    QVERIFY2(QRegularExpression(QStringLiteral("^XSRF-TOKEN=[0-9a-f]+;vantuai_session=[0-9a-f]+;$"))
                 .match(stored.value(SettingKeys::cookie))
                 .hasMatch(),
             qPrintable(stored.value(SettingKeys::cookie)));
    QCOMPARE(stored.value(SettingKeys::accountId), id);
    QCOMPARE(stored.value(SettingKeys::accountName), name);
    QCOMPARE(stored.value(SettingKeys::sipAccountName), sipUser);
    QCOMPARE(stored.value(SettingKeys::sipAccountPw), sipPassword);
    // The SIP server and port must come from the login answer into the database.
    QCOMPARE(stored.value(SettingKeys::sipServerAddr), QStringLiteral("127.0.0.1"));
    QCOMPARE(stored.value(SettingKeys::sipPortNumber), QStringLiteral("5060"));
    // Marking the account signed in is the login screen's part.
    QVERIFY(!stored.contains(SettingKeys::accountLogin));
}

void TestSettingData::loginRefused_data()
{
    // message is compared exactly with what the signal reports.
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    QTest::newRow("wrong password") << kDemoEmail << "wrong" << "パスワードまたはメールアドレスが正しくありません";
    QTest::newRow("stopped account") << "stopped@vantuai.example" << kPassword
                                     << "アカウントが停止されています。または、管理者ではないです";
    QTest::newRow("unknown e-mail") << "nobody@vantuai.example" << kPassword
                                    << "パスワードまたはメールアドレスが正しくありません";
}

void TestSettingData::loginRefused()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, message);
    setAccounts({{SettingKeys::accountEmail, email}, {SettingKeys::accountPassword, password}});
    // Taken after the credentials are saved, so the refused login must leave even those rows as
    // they are.
    const SettingsMap before = storedAccounts();

    QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
    m_data->registerAccount(false);
    QVERIFY(result.wait(10000));
    const LoginResult expected{{"type", "Manual"}, {"success", "false"}, {"message", message}};
    QCOMPARE(result.at(0).at(0).value<LoginResult>(), expected);
    QCOMPARE(storedAccounts(), before);
    // A refused manual login leaves the main view alone, unlike a refused silent login in
    // silentLogin.
    QCOMPARE(m_host.updateMainViewCalls, 0);
}

void TestSettingData::silentLogin_data()
{
    // An empty signinType row checks how the client treats a missing type.
    QTest::addColumn<QString>("signinType");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("staysSignedIn");

    // Accepted silent login: a fresh cookie is stored, nothing is emitted and the account stays
    // signed in.
    QTest::newRow("accepted: new cookie, no signal") << "Manual" << kPassword << true;
    QTest::newRow("no stored type counts as Manual") << "" << kPassword << true;
    // The wrong stored password makes the silent login fail against a session that signIn() had
    // opened.
    QTest::newRow("refused: signed out, main view updated, failure emitted") << "Manual" << "wrong" << false;
    // The silent renewal of single sign-on users: tst_singlesignon.
}

void TestSettingData::silentLogin()
{
    QFETCH(QString, signinType);
    QFETCH(QString, password);
    QFETCH(bool, staysSignedIn);
    // signIn() first, then the type and password are overwritten, so autoLogin() works from the
    // changed stored values.
    QVERIFY(signIn());
    const QString oldCookie = m_data->getAccounts().value(SettingKeys::cookie);
    setAccounts({{SettingKeys::signinType, signinType}, {SettingKeys::accountPassword, password}});

    QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
    // A successful silent login emits nothing, so the test waits for isLoginInProgress() to turn
    // false instead of for a signal.
    m_data->autoLogin();
    QTRY_VERIFY_WITH_TIMEOUT(!m_data->isLoginInProgress(), 10000);

    const SettingsMap stored = storedAccounts();
    if (staysSignedIn) {
        QCOMPARE(result.count(), 0);
        QCOMPARE(stored.value(SettingKeys::accountLogin), QStringLiteral("true"));
        QVERIFY(!stored.value(SettingKeys::cookie).isEmpty());
        // A new cookie, not the one from signIn(), proves a fresh login took place.
        QVERIFY(stored.value(SettingKeys::cookie) != oldCookie);
        QCOMPARE(m_host.updateMainViewCalls, 0);
    } else {
        QCOMPARE(result.count(), 1);
        const LoginResult userInfo = result.at(0).at(0).value<LoginResult>();
        // The failure reports the stored type. With an empty type the row stays signed in and
        // never reaches this branch.
        QCOMPARE(userInfo.value("type"), signinType);
        QCOMPARE(userInfo.value("success"), QStringLiteral("false"));
        QVERIFY(!userInfo.value("message").isEmpty());
        QCOMPARE(stored.value(SettingKeys::accountLogin), QStringLiteral("false"));
        // On refusal the old cookie stays stored, while accountLogin turns "false" and the main
        // view is updated once.
        QCOMPARE(stored.value(SettingKeys::cookie), oldCookie);
        QCOMPARE(m_host.updateMainViewCalls, 1);
    }
}

void TestSettingData::autoLoginWhileSignedOutDoesNothing()
{
    // accountLogin is "false" while valid credentials are stored, so only that flag can keep
    // autoLogin() from acting.
    setAccounts({{SettingKeys::accountEmail, kDemoEmail}, {SettingKeys::accountPassword, kPassword},
                 {SettingKeys::accountLogin, QStringLiteral("false")}});
    // Spies on the client's own access manager, found as a QObject child of SettingData.
    QSignalSpy finished(m_data->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    m_data->autoLogin();
    // Checked right after the call, without running the event loop.
    QVERIFY(!m_data->isLoginInProgress());
    // A request would have been created synchronously; none was.
    QCOMPARE(m_data->findChildren<QNetworkReply *>().size(), 0);
    // No finished signal either, so no request was even started and then ended.
    QCOMPARE(finished.count(), 0);
}

// ---- Expired login ------------------------------------------------------------------------------

void TestSettingData::expiredLoginIsRepaired_data()
{
    // One operation per row. The history row also checks that the page is loaded after the repair.
    QTest::addColumn<QString>("operation");
    QTest::newRow("status") << "getOnLineStatus";
    QTest::newRow("status change: same name and duration") << "setOnLineStatus";
    QTest::newRow("first history page") << "getHistoryDataList";
}

// Real delays (200 ms, 2000 ms): the order of the requests shows the repair, not the clock.
void TestSettingData::expiredLoginIsRepaired()
{
    QFETCH(QString, operation);
    // expire-sessions must answer that at least one session expired, or the first request would
    // not be refused.
    QVERIFY(signIn());
    const QString oldCookie = m_data->getAccounts().value(SettingKeys::cookie);
    QVERIFY(m_standin.control(QStringLiteral("expire-sessions")).value(QStringLiteral("expired")).toInt() >= 1);

    // Both spies exist before run(). done is then bound to the one that this operation reports
    // through.
    QSignalSpy status(m_data.get(), &SettingData::signal_onlinestatus_update);
    QSignalSpy history(m_data.get(), &SettingData::signal_get_history_result);
    const int mark = m_standin.requestCount();
    run(operation);
    QSignalSpy &done = operation == QLatin1String("getHistoryDataList") ? history : status;
    QVERIFY(done.wait(15000));
    // Exactly one report: the refused first attempt must not report on its own.
    QCOMPARE(done.count(), 1);

    const QList<LoggedRequest> sent = m_standin.requests(mark);
    // Three requests: the refused original with the old cookie, the silent login, and the repeat.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(0).path, pathOf(operation));
    QCOMPARE(sent.at(0).header(QStringLiteral("Cookie")), oldCookie);
    QCOMPARE(sent.at(1).path, QStringLiteral("/api/mobile/login"));
    // The repeat is the same request in method, path and body; only the cookie differs.
    QCOMPARE(sent.at(2).method, sent.at(0).method);
    QCOMPARE(sent.at(2).path, sent.at(0).path);
    QCOMPARE(sent.at(2).body, sent.at(0).body);
    const QString newCookie = m_data->getAccounts().value(SettingKeys::cookie);
    QVERIFY(newCookie != oldCookie);
    // The repeat carries the cookie that the silent login stored, read back after the fact.
    QCOMPARE(sent.at(2).header(QStringLiteral("Cookie")), newCookie);
    // A repair that succeeds never touches the main view.
    QCOMPARE(m_host.updateMainViewCalls, 0);
    if (operation == QLatin1String("getHistoryDataList")) {
        // 20 rows: exactly one page, so the repeat did not load the page twice.
        QCOMPARE(m_data->historyLoadState(), SettingData::Loaded);
        QCOMPARE(m_data->historyDataList().size(), 20);
    }
}

void TestSettingData::refusedAfterReloginSignsOut_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("status") << "getOnLineStatus";
    QTest::newRow("directory") << "getAddressContactList";
    QTest::newRow("first history page") << "getHistoryDataList";
}

// The server keeps answering "Unauthenticated" although the silent re-login succeeds: one re-login and
// one repeat for the request, then the user is signed out with the server's message, instead of a
// repeat every two seconds without end.
void TestSettingData::refusedAfterReloginSignsOut()
{
    QFETCH(QString, operation);
    QVERIFY(signIn());
    // The fault is set on the operation's own path only, so the silent login to the login path
    // still succeeds.
    QVERIFY(m_standin.setFault(pathOf(operation), QStringLiteral("unauthenticated")));
    QSignalSpy result(m_data.get(), &SettingData::signal_login_result);
    const int mark = m_standin.requestCount();
    run(operation);
    // Waits for the failure on the login signal, which is how the client reports being signed out.
    QVERIFY(result.wait(15000));
    QCOMPARE(result.count(), 1);
    const LoginResult userInfo = result.at(0).at(0).value<LoginResult>();
    QCOMPARE(userInfo.value("type"), QStringLiteral("Manual"));
    QCOMPARE(userInfo.value("success"), QStringLiteral("false"));
    // The message is "Unauthenticated", the server's text rather than a generic one.
    QCOMPARE(userInfo.value("message"), QStringLiteral("Unauthenticated"));
    // Signed out on disk, and the main view is updated exactly once.
    QCOMPARE(storedAccounts().value(SettingKeys::accountLogin), QStringLiteral("false"));
    QCOMPARE(m_host.updateMainViewCalls, 1);

    // Nothing follows: a further repeat would come one retry delay after the last refusal.
    QTest::qWait(m_data->timing().retryDelayMs + 500);
    QStringList paths;
    for (const LoggedRequest &request : m_standin.requests(mark))
        paths.append(request.path);
    // Exactly three paths in this order: original, silent login, one repeat.
    QCOMPARE(paths, QStringList({pathOf(operation), QStringLiteral("/api/mobile/login"), pathOf(operation)}));
    QCOMPARE(result.count(), 1);
}

void TestSettingData::successAsText_data()
{
    QTest::addColumn<QString>("operation");
    // counts tells whether the text answer must be treated as success for this operation.
    QTest::addColumn<bool>("counts");
    QTest::newRow("status") << "getOnLineStatus" << true;
    QTest::newRow("directory") << "getAddressContactList" << true;
    QTest::newRow("outbound numbers need the JSON value") << "getOutlinePhoneNumber" << false;
}

void TestSettingData::successAsText()
{
    QFETCH(QString, operation);
    QFETCH(bool, counts);
    QVERIFY(signIn());
    // Five directory entries, so the directory row has rows to return.
    m_standin.control(QStringLiteral("directory"), {{"count", 5}});
    // success_text is a fault kind of the server, applied only to this operation's path.
    QVERIFY(m_standin.setFault(pathOf(operation), QStringLiteral("success_text")));
    QSignalSpy finished(m_data->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    QSignalSpy address(m_data.get(), &SettingData::signal_get_address_result);
    run(operation);
    // One reply is enough: these operations send one request each here.
    QVERIFY(waitForReplies(finished, 1));

    const SettingsMap stored = storedAccounts();
    if (operation == QLatin1String("getOnLineStatus")) {
        // With counts true this is the same status name that clearOnLineStatus stores in
        // onlineStatus; otherwise nothing is stored.
        QCOMPARE(stored.value(SettingKeys::statusName), counts ? QStringLiteral("着信可") : QString());
    } else if (operation == QLatin1String("getAddressContactList")) {
        QCOMPARE(address.count(), 1);
        // The second argument of the address signal is the load state.
        QCOMPARE(address.at(0).at(1).value<SettingData::LoadState>(), counts ? SettingData::Loaded : SettingData::LoadFailed);
    } else {
        // The outbound-numbers row expects no count stored at all, because it needs the JSON
        // value.
        QCOMPARE(stored.value(SettingKeys::outlinePhoneNumberCount), counts ? QStringLiteral("3") : QString());
    }
}

// ---- Lists --------------------------------------------------------------------------------------

void TestSettingData::directoryPages_data()
{
    // count is how many directory entries the server holds.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total"); // -1: the count
    QTest::addColumn<QStringList>("pages");
    // entries is how many entries the finished load must deliver.
    QTest::addColumn<int>("entries");

    // 45 entries at 20 per page need three pages: 20, 20 and 5.
    QTest::newRow("45 entries: three pages") << 45 << -1 << QStringList{"1", "2", "3"} << 45;
    // 20 entries fill page 1 exactly, so no page 2 is asked for.
    QTest::newRow("exactly one page") << 20 << -1 << QStringList{"1"} << 20;
    // With no entries only page 1 is asked for.
    QTest::newRow("no entries: one request") << 0 << -1 << QStringList{"1"} << 0;
    // The server claims 45 but has 5: the first page's total asks for pages 2 and 3 together; their
    // being empty ends the load, and nothing more is asked for.
    QTest::newRow("total never reached") << 5 << 45 << QStringList{"1", "2", "3"} << 5;
}

void TestSettingData::directoryPages()
{
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(QStringList, pages);
    QFETCH(int, entries);
    QVERIFY(signIn());
    // total is sent as JSON null when the row gives -1.
    QJsonObject setting{{"count", count}};
    setting.insert(QStringLiteral("total"), total < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(total));
    m_standin.control(QStringLiteral("directory"), setting);

    QSignalSpy done(m_data.get(), &SettingData::signal_get_address_result);
    const int mark = m_standin.requestCount();
    m_data->getAddressContactList(1);
    // Checked synchronously: the load has started one request and reported nothing yet.
    QCOMPARE(done.count(), 0); // under way
    QCOMPARE(accountRequestsInFlight(m_data.get()), 1);
    QVERIFY(done.wait(15000));
    // Lets a late second emission land before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<SettingData::LoadState>(), SettingData::Loaded);
    const DirectoryEntryList received = done.at(0).at(0).value<DirectoryEntryList>();
    QCOMPARE(received.size(), entries);

    // The pages after the first go out together over several connections and may reach the server in
    // any order: each one once.
    QStringList sentPages;
    for (const LoggedRequest &request : m_standin.requests(mark))
        sentPages.append(QJsonDocument::fromJson(request.body.toUtf8()).object().value("page").toString());
    // Read before sorting: page 1 must have gone out first.
    QCOMPARE(sentPages.value(0), QStringLiteral("1"));
    // Sorted as numbers, so that "10" would come after "9".
    std::sort(sentPages.begin(), sentPages.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(sentPages, pages);

    // The first entry's fields, checked only when a load has entries; the phone numbers keep the
    // server's order.
    if (entries > 0) {
        const DirectoryEntry &first = received.first();
        QCOMPARE(first.id, 1);
        QCOMPARE(first.familyName, QStringLiteral("山田"));
        QCOMPARE(first.familyNameKana, QStringLiteral("ヤマダ"));
        QCOMPARE(first.givenName, QStringLiteral("太郎"));
        QCOMPARE(first.givenNameKana, QStringLiteral("タロウ"));
        QCOMPARE(first.phoneNumbers, QStringList({"1001", "0350593680"}));
        QCOMPARE(first.sublabel, QStringLiteral("営業部"));
        QCOMPARE(first.category, QStringLiteral("staffs"));
    }
}

void TestSettingData::directoryFailureKeepsPages()
{
    QVERIFY(signIn());
    m_standin.control(QStringLiteral("directory"), {{"count", 45}});
    // skip 1 lets the first request, page 1, through and fails the requests after it with HTTP
    // 500.
    QVERIFY(m_standin.setFault(QStringLiteral("/api/mobile/getDirectories"), QStringLiteral("http500"), {{"skip", 1}}));

    QSignalSpy done(m_data.get(), &SettingData::signal_get_address_result);
    m_data->getAddressContactList(1);
    QVERIFY(done.wait(15000));
    // The failed load still reports the 20 entries of page 1 instead of an empty list.
    QCOMPARE(done.at(0).at(1).value<SettingData::LoadState>(), SettingData::LoadFailed);
    QCOMPARE(done.at(0).at(0).value<DirectoryEntryList>().size(), 20);

    // A new load starts afresh instead of growing the list; a second one while it runs replaces it,
    // and only the newer reports: once, with every entry once.
    m_standin.control(QStringLiteral("clear-faults"));
    const int mark = m_standin.requestCount();
    m_data->getAddressContactList(1);
    // The second call comes before the first's reply, so it replaces the first load.
    m_data->getAddressContactList(1);
    QVERIFY(done.wait(15000));
    // Waits until nothing is in flight, then runs the event loop once more, so any report from the
    // replaced load would show.
    QTRY_COMPARE_WITH_TIMEOUT(accountRequestsInFlight(m_data.get()), 0, 15000);
    QCoreApplication::processEvents();
    // Two reports in total: the failed load's earlier one and the newer load's one.
    QCOMPARE(done.count(), 2);
    QCOMPARE(done.at(1).at(1).value<SettingData::LoadState>(), SettingData::Loaded);
    QCOMPARE(done.at(1).at(0).value<DirectoryEntryList>().size(), 45);
    // Both first pages went out; the older load asked for nothing after its first page.
    QCOMPARE(m_standin.requests(mark).size(), 4);

    // Cancelled (sign-out): the load under way never reports.
    m_data->getAddressContactList(1);
    // Cancelled before any reply can arrive.
    m_data->cancelAddressContactList();
    QTRY_COMPARE_WITH_TIMEOUT(accountRequestsInFlight(m_data.get()), 0, 15000);
    QCoreApplication::processEvents();
    // Still two reports: the cancelled load emitted nothing.
    QCOMPARE(done.count(), 2);
}

// 130 entries, 7 pages; the second page's answer comes a second late, after every other page's: the
// entries still come in directory order, the one the stand-in prints.
void TestSettingData::directoryPagesOutOfOrder()
{
    QVERIFY(signIn());
    m_standin.control(QStringLiteral("directory"), {{"count", 130}});
    // Page 2 is delayed by 1 s, and only once, since count is 1.
    QVERIFY(m_standin.setFault(QStringLiteral("/api/mobile/getDirectories"), QStringLiteral("delay"),
                               {{"page", 2}, {"seconds", 1.0}, {"count", 1}}));
    // The expected order comes from the server's own script, for the same size.
    const QStringList printed = printedDirectory(130);
    QCOMPARE(printed.size(), 130);

    QSignalSpy done(m_data.get(), &SettingData::signal_get_address_result);
    QList<int> answered; // page numbers in the order their answers came
    const int mark = m_standin.requestCount();
    m_data->getAddressContactList(1);
    QVERIFY(done.wait(15000));
    QCOMPARE(done.at(0).at(1).value<SettingData::LoadState>(), SettingData::Loaded);
    const DirectoryEntryList received = done.at(0).at(0).value<DirectoryEntryList>();
    // 130 entries at 20 per page are seven pages, the last one with 10.
    QCOMPARE(received.size(), 130);
    // Compared position by position, so any entry out of place fails.
    for (int i = 0; i < 130; ++i)
        QCOMPARE(entryKey(received.at(i)), printed.at(i));
    // The same request for every page, each page once (pages 2 to 7 went out together, and reach the
    // server in any order).
    QStringList pages;
    for (const LoggedRequest &request : m_standin.requests(mark)) {
        QCOMPARE(request.path, QStringLiteral("/api/mobile/getDirectories"));
        const QJsonObject body = QJsonDocument::fromJson(request.body.toUtf8()).object();
        // Each page request asks for 20 entries, sent as a number.
        QCOMPARE(body.value("limit"), QJsonValue(20));
        pages.append(body.value("page").toString());
    }
    QCOMPARE(pages.size(), 7);
    QCOMPARE(pages.first(), QStringLiteral("1"));
    // A plain text sort is enough, since pages 1 to 7 are single digits.
    std::sort(pages.begin(), pages.end());
    QCOMPARE(pages, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
}

// A page that fails once is asked for again and the load goes on; failing twice fails the load, with
// the pages that arrived, in order (the others than the failed one and those dropped under way).
void TestSettingData::directoryPageFailing_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("outcome");
    // The state is stored as int to match the column type.
    QTest::newRow("once: repeated, loaded") << 1 << int(SettingData::Loaded);
    QTest::newRow("twice: the load fails") << 2 << int(SettingData::LoadFailed);
}

void TestSettingData::directoryPageFailing()
{
    QFETCH(int, failures);
    QFETCH(int, outcome);
    QVERIFY(signIn());
    m_standin.control(QStringLiteral("directory"), {{"count", 130}});
    // HTTP 500 on page 3 for failures requests in a row; the other pages are answered.
    QVERIFY(m_standin.setFault(QStringLiteral("/api/mobile/getDirectories"), QStringLiteral("http500"),
                               {{"page", 3}, {"count", failures}}));
    QSignalSpy done(m_data.get(), &SettingData::signal_get_address_result);
    const int mark = m_standin.requestCount();
    m_data->getAddressContactList(1);
    QVERIFY(done.wait(15000));
    // Waits until nothing is in flight and then runs the events, so a late second report would be
    // counted.
    QTRY_COMPARE_WITH_TIMEOUT(accountRequestsInFlight(m_data.get()), 0, 15000);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(int(done.at(0).at(1).value<SettingData::LoadState>()), outcome);
    // Counts the requests for page 3 across the whole load.
    int pageThree = 0;
    for (const LoggedRequest &request : m_standin.requests(mark))
        pageThree += QJsonDocument::fromJson(request.body.toUtf8()).object().value("page").toString() == QLatin1String("3");
    // Two in both rows: once means the original and its successful repeat, twice means the
    // original and one repeat with no third try.
    QCOMPARE(pageThree, 2);
    const DirectoryEntryList received = done.at(0).at(0).value<DirectoryEntryList>();
    const QStringList printed = printedDirectory(130);
    if (outcome == SettingData::Loaded) {
        QCOMPARE(received.size(), 130);
        for (int i = 0; i < 130; ++i)
            QCOMPARE(entryKey(received.at(i)), printed.at(i));
    } else {
        // Page 1 (asked for first), never page 3, and whatever else arrived, all in directory order:
        // the entries are a part of the printed directory, in its order.
        QVERIFY(received.size() >= 20);
        // at walks printed forward only. Each received key must be found at or after the previous
        // match, so received is in printed's order.
        qsizetype at = 0;
        for (qsizetype i = 0; i < received.size(); ++i) {
            const QString key = entryKey(received.at(i));
            while (at < printed.size() && printed.at(at) != key)
                ++at;
            QVERIFY2(at < printed.size(), qPrintable(key));
            // Page 3 holds printed indexes 40 to 59: with 20 per page, page p covers 20(p-1) to
            // 20p-1.
            QVERIFY(at < 40 || at >= 60);
            // The first 20 received entries are printed 0 to 19 exactly: page 1 is whole and comes
            // first.
            if (i < 20)
                QCOMPARE(at, i);
            ++at;
        }
    }
    // The server's faults are also cleared here, at the end of this test.
    m_standin.control(QStringLiteral("clear-faults"));
}

// The pages asked for together after the first all meet an expired login: the re-login runs, each
// page is asked for again with the fresh cookie, and the load ends with every entry in order.
void TestSettingData::directoryPagesExpireTogether()
{
    QVERIFY(signIn());
    m_standin.control(QStringLiteral("directory"), {{"count", 130}});
    const QString oldCookie = m_data->getAccounts().value(SettingKeys::cookie);
    // skip 1 lets page 1 through, and count 6 refuses the next six requests: pages 2 to 7.
    QVERIFY(m_standin.setFault(QStringLiteral("/api/mobile/getDirectories"), QStringLiteral("unauthenticated"),
                               {{"skip", 1}, {"count", 6}}));
    QSignalSpy done(m_data.get(), &SettingData::signal_get_address_result);
    const int mark = m_standin.requestCount();
    m_data->getAddressContactList(1);
    QVERIFY(done.wait(15000));
    QCOMPARE(done.at(0).at(1).value<SettingData::LoadState>(), SettingData::Loaded);
    const DirectoryEntryList received = done.at(0).at(0).value<DirectoryEntryList>();
    const QStringList printed = printedDirectory(130);
    QCOMPARE(received.size(), 130);
    for (int i = 0; i < 130; ++i)
        QCOMPARE(entryKey(received.at(i)), printed.at(i));
    // The repair must not update the main view.
    QCOMPARE(m_host.updateMainViewCalls, 0);

    const QString newCookie = m_data->getAccounts().value(SettingKeys::cookie);
    QVERIFY(newCookie != oldCookie);
    QStringList withOldCookie; // the first page, answered, and the six refused
    QStringList repeated;
    bool relogin = false;
    // Requests are sorted into two lists by the cookie they carried, and logins are skipped.
    for (const LoggedRequest &request : m_standin.requests(mark)) {
        if (request.path == QLatin1String("/api/mobile/login")) {
            relogin = true;
            continue;
        }
        const QString page = QJsonDocument::fromJson(request.body.toUtf8()).object().value("page").toString();
        if (request.header(QStringLiteral("Cookie")) == oldCookie) {
            withOldCookie << page;
        } else {
            // Every request without the old cookie must carry exactly the cookie stored after the
            // repair.
            QCOMPARE(request.header(QStringLiteral("Cookie")), newCookie);
            repeated << page;
        }
    }
    QVERIFY(relogin);
    std::sort(withOldCookie.begin(), withOldCookie.end());
    std::sort(repeated.begin(), repeated.end());
    // All seven pages went out with the old cookie: page 1 answered, the six others refused.
    QCOMPARE(withOldCookie, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    // Each refused page was asked for once more, and page 1 was not asked for again.
    QCOMPARE(repeated, (QStringList{"2", "3", "4", "5", "6", "7"}));
}

// The directory of the screens over the real client: one load for any number of screens asking, no
// second load while one runs, a reload when asked, sign-out dropping the load under way; the dialer's
// lookup names a number by its first entry in server order.
void TestSettingData::directoryHoldsOneLoad()
{
    QVERIFY(signIn());
    m_standin.control(QStringLiteral("directory"), {{"count", 45}});
    // Built on the stack over m_data, so it is destroyed when the test returns, before cleanup()
    // resets m_data.
    Directory directory(m_data.get());
    QSignalSpy states(&directory, &Directory::loadStateChanged);
    QSignalSpy changed(&directory, &Directory::changed);
    const int mark = m_standin.requestCount();

    directory.load();
    directory.load();   // the picker opened while the address book loads
    directory.reload(); // a reload asked for meanwhile: the running load brings fresh data
    // The state is Loading synchronously after the first load().
    QCOMPARE(directory.state(), Directory::State::Loading);
    QVERIFY(changed.wait(15000));
    QCOMPARE(directory.state(), Directory::State::Loaded);
    QCOMPARE(directory.entries().size(), 45);
    // Three requests: the three pages of one load of 45 entries, not a load per call.
    QCOMPARE(m_standin.requests(mark).size(), 3);
    directory.load(); // held: nothing asked
    QCOMPARE(m_standin.requests(mark).size(), 3);
    // Two state changes; the second goes to Loaded.
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(1).at(0).value<Directory::State>(), Directory::State::Loaded);

    // 1001 is among the first entry's numbers in server order, as directoryPages shows.
    const DirectoryEntry *named = directory.entryWithNumber(QStringLiteral("1001"));
    QVERIFY(named);
    QCOMPARE(named->familyName + named->givenName, QStringLiteral("山田太郎"));
    // "100" is a prefix of 1001 but finds nothing: the match is exact.
    QVERIFY(!directory.entryWithNumber(QStringLiteral("100")));

    directory.reload();
    QVERIFY(changed.wait(15000));
    // 3 + 3 = 6: the reload fetched all three pages again.
    QCOMPARE(m_standin.requests(mark).size(), 6);
    QCOMPARE(directory.entries().size(), 45);

    // Sign-out while a load runs: the entries go at once and the load's answers are dropped.
    directory.reload();
    // clear() right after reload(), while the reload's requests are out.
    directory.clear();
    QCOMPARE(directory.state(), Directory::State::NotLoaded);
    QVERIFY(directory.entries().isEmpty());
    // Waits until the dropped load's replies have come in and their handling has run, then checks
    // that they filled nothing.
    QTRY_COMPARE_WITH_TIMEOUT(accountRequestsInFlight(m_data.get()), 0, 15000);
    QCoreApplication::processEvents();
    QCOMPARE(directory.state(), Directory::State::NotLoaded);
    QVERIFY(directory.entries().isEmpty());
}

void TestSettingData::historyPages_data()
{
    // lastNext is how the last page gives its next-page link.
    QTest::addColumn<QString>("lastNext");
    QTest::newRow("null on the last page") << "null";
    QTest::newRow("missing on the last page") << "missing";
    QTest::newRow("empty on the last page") << "empty";
}

void TestSettingData::historyPages()
{
    QFETCH(QString, lastNext);
    QVERIFY(signIn());
    // 45 rows at 20 per page: pages of 20, 20 and 5.
    m_standin.control(QStringLiteral("history"), {{"count", 45}, {"per_page", 20}, {"last_next", lastNext}});

    QSignalSpy result(m_data.get(), &SettingData::signal_get_history_result);
    const int mark = m_standin.requestCount();
    QStringList nextUrls;
    QString url;
    // An empty URL asks for page 1. Each result's next URL is the next call's argument, up to 5
    // pages so that a link that never ends cannot loop forever.
    do {
        m_data->getHistoryDataList(url);
        QVERIFY(result.wait(15000));
        // takeFirst empties the spy, so each turn reads that turn's own result.
        url = result.takeFirst().at(0).toString();
        nextUrls.append(url);
        QCOMPARE(m_data->historyLoadState(), SettingData::Loaded);
    } while (!url.isEmpty() && nextUrls.size() < 5);

    const QString base = QStringLiteral("https://%1/api/mobile/callHistory").arg(m_standin.address());
    // Every form of the last link — null, missing or empty — comes out as an empty QString.
    QCOMPARE(nextUrls, QStringList({base + "?page=2", base + "?page=3", QString()}));
    QStringList paths;
    for (const LoggedRequest &request : m_standin.requests(mark))
        paths.append(request.path);
    // The logged path keeps the query, so the pages are told apart by ?page=.
    QCOMPARE(paths, QStringList({"/api/mobile/callHistory", "/api/mobile/callHistory?page=2",
                                 "/api/mobile/callHistory?page=3"}));
    // 20 + 20 + 5 = 45: pages are appended, not replaced.
    QCOMPARE(m_data->historyDataList().size(), 45);
    const CallHistoryEntry &newest = m_data->historyDataList().first();
    // The first row of the list holds these values.
    QCOMPARE(newest.id, 50000);
    QCOMPARE(newest.date, QStringLiteral("2024/03/05"));
    QCOMPARE(newest.time, QStringLiteral("09:07:02"));
    QCOMPARE(newest.main, QStringLiteral("高橋結衣"));
    // Both flags must be true for the first row.
    QVERIFY(newest.answered && newest.dialout);

    // The first page again while loaded: no request, only the signal with the empty text.
    m_data->getHistoryDataList(QString());
    // One result only, since the loop had taken all earlier ones.
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toString(), QString());
    QCOMPARE(m_data->historyDataList().size(), 45);
}

// The first page is asked for while the login has expired; before its repeat (two seconds later) the
// screen starts a newer first-page load, which expires too. The newer load's repeat fills the list;
// the older repeat belongs to the load it replaced and is dropped instead of loading the same page a
// second time.
void TestSettingData::lateRepeatOfSupersededHistoryLoadIsDropped()
{
    QVERIFY(signIn());
    // The session is expired before the first request, so both loads meet a refusal.
    QVERIFY(m_standin.control(QStringLiteral("expire-sessions")).value(QStringLiteral("expired")).toInt() >= 1);
    QSignalSpy result(m_data.get(), &SettingData::signal_get_history_result);
    const int mark = m_standin.requestCount();

    m_data->getHistoryDataList(QString());
    // Waits until the first load's request is logged, so it is on the wire before the reload
    // starts.
    QVERIFY(waitForRequests(mark, 1).size() == 1);
    m_data->reloadHistoryDataList(); // the screen is shown again

    // The newer load's repeat is what brings the state to Loaded.
    QTRY_COMPARE_WITH_TIMEOUT(m_data->historyLoadState(), SettingData::Loaded, 15000);
    QCOMPARE(m_data->historyDataList().size(), 20);
    // Nothing else arrives: a second copy of the page would have been asked for with the new cookie.
    QTest::qWait(m_data->timing().retryDelayMs);
    QCOMPARE(m_data->historyDataList().size(), 20);
    // The older load, the newer one and the newer one's repeat; the older repeat never went out. (One
    // or two silent logins in between, by when the second refusal arrived.)
    QStringList paths;
    for (const LoggedRequest &request : m_standin.requests(mark)) {
        if (request.path != QLatin1String("/api/mobile/login"))
            paths.append(request.path);
    }
    QCOMPARE(paths, QStringList(3, QStringLiteral("/api/mobile/callHistory")));
    // The third logged request is a login: both first-page requests went out before any silent
    // login.
    QVERIFY(m_standin.requests(mark).at(2).path == QLatin1String("/api/mobile/login"));
    // One result, the loaded page's: the dropped repeat reports nothing.
    QCOMPARE(result.count(), 1);
    QVERIFY(!result.at(0).at(0).toString().isEmpty());
}

void TestSettingData::outboundNumbers_data()
{
    // scenarioCount is how many of the three numbers carry a name; values are the names expected
    // per number.
    QTest::addColumn<int>("scenarioCount");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("three numbers, two names") << 2 << QStringList{"代表受付", "予約受付", ""};
    QTest::newRow("three numbers, three names") << 3 << QStringList{"代表受付", "予約受付", "サポート窓口"};
}

void TestSettingData::outboundNumbers()
{
    QFETCH(int, scenarioCount);
    QFETCH(QStringList, values);
    QVERIFY(signIn());
    // Three numbers, with scenarioCount of them named.
    m_standin.control(QStringLiteral("phone-numbers"), {{"count", 3}, {"scenario_count", scenarioCount}});

    QSignalSpy done(m_data.get(), &SettingData::signal_getOutlinePhoneNumber_result);
    m_data->getOutlinePhoneNumber();
    QVERIFY(done.wait(15000));
    const SettingsMap stored = storedAccounts();
    // The count and each number's key and value are checked on disk.
    QCOMPARE(stored.value(SettingKeys::outlinePhoneNumberCount), QStringLiteral("3"));
    const QStringList numbers{"05055501001", "05055501002", "05055501003"};
    for (int i = 0; i < 3; ++i) {
        // Keys and values are found through SettingKeys for index i.
        QCOMPARE(stored.value(SettingKeys::outlinePhoneNumberKey(i)), numbers.at(i));
        QCOMPARE(stored.value(SettingKeys::outlinePhoneNumberValue(i)), values.at(i));
    }
}

// ---- Status and version -------------------------------------------------------------------------

void TestSettingData::onlineStatus_data()
{
    // operation is the status call, method the verb, name the status stored afterwards.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withTimes");
    QTest::newRow("away for 60 minutes: PATCH, times from the answer") << "setOnLineStatus" << "PATCH" << "会議中" << true;
    QTest::newRow("available: DELETE, empty times") << "clearOnLineStatus" << "DELETE" << "着信可" << false;
}

void TestSettingData::onlineStatus()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, name);
    QFETCH(bool, withTimes);
    QVERIFY(signIn());
    // A status with times beforehand, so that clearing visibly empties them.
    setAccounts({{SettingKeys::statusName, QStringLiteral("外出中")},
                 {SettingKeys::statusStartTime, QStringLiteral("2024-03-05 09:00:00")},
                 {SettingKeys::statusEndTime, QStringLiteral("2024-03-05 10:00:00")}});

    QSignalSpy update(m_data.get(), &SettingData::signal_onlinestatus_update);
    const int mark = m_standin.requestCount();
    run(operation);
    QVERIFY(update.wait(15000));
    // The first request after mark is the status call itself.
    QCOMPARE(m_standin.requests(mark).first().method, method);

    const SettingsMap stored = storedAccounts();
    QCOMPARE(stored.value(SettingKeys::statusName), name);
    // The clear row stops here: both times stored empty.
    if (!withTimes) {
        QCOMPARE(stored.value(SettingKeys::statusStartTime), QString());
        QCOMPARE(stored.value(SettingKeys::statusEndTime), QString());
        return;
    }
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime start = QDateTime::fromString(stored.value(SettingKeys::statusStartTime), format);
    const QDateTime end = QDateTime::fromString(stored.value(SettingKeys::statusEndTime), format);
    QVERIFY(start.isValid() && end.isValid());
    // "60" minutes is 60 × 60 = 3600 seconds between start and end.
    QCOMPARE(start.secsTo(end), 3600); // the server's span for "60"
    // A new start time shows the times came from the answer, not from the values stored
    // beforehand.
    QVERIFY(stored.value(SettingKeys::statusStartTime) != QStringLiteral("2024-03-05 09:00:00"));
}

void TestSettingData::versionCheck_data()
{
    // versionInfo and status are what the server answers with; fault is optional.
    QTest::addColumn<QString>("versionInfo");
    // status is the HTTP status code of the answer.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fault");
    // alerts is how many prompts the host must show; forced is whether the prompt is the forced
    // kind.
    QTest::addColumn<int>("alerts");
    QTest::addColumn<bool>("forced");

    QTest::newRow("OK: no prompt") << "OK" << 200 << "" << 0 << false;
    QTest::newRow("ERROR: forced prompt") << "ERROR" << 200 << "" << 1 << true;
    QTest::newRow("other value: normal prompt") << "UPDATE" << 200 << "" << 1 << false;
    // Status 503 with a JSON body still raises the forced prompt.
    QTest::newRow("error status with a JSON body is evaluated") << "ERROR" << 503 << "" << 1 << true;
    // A dropped connection raises no prompt.
    QTest::newRow("dropped connection: logged only") << "ERROR" << 200 << "drop" << 0 << false;
}

void TestSettingData::versionCheck()
{
    QFETCH(QString, versionInfo);
    QFETCH(int, status);
    QFETCH(QString, fault);
    QFETCH(int, alerts);
    QFETCH(bool, forced);
    const QString information = QStringLiteral("新しいバージョンがあります");
    const QString link = QStringLiteral("https://127.0.0.1/download/new.exe");
    // The answer is configured before the call; the version check needs no sign-in.
    m_standin.control(QStringLiteral("version"), {{"versionInfo", versionInfo}, {"information", information},
                                                  {"downloadLink", link}, {"appleClientSecret", "secret-1"},
                                                  {"status", status}});
    // Only the drop row sets a fault.
    if (!fault.isEmpty())
        QVERIFY(m_standin.setFault(pathOf(QStringLiteral("checkVersion")), fault));

    QSignalSpy finished(m_data->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    m_data->checkVersion();
    QVERIFY(waitForReplies(finished, 1));
    // The host records each prompt with its message, URL and forced flag.
    QCOMPARE(m_host.alerts.size(), alerts);
    if (alerts > 0) {
        QCOMPARE(m_host.alerts.first().message, information);
        QCOMPARE(m_host.alerts.first().url, link);
        QCOMPARE(m_host.alerts.first().forced, forced);
    }
    // The client secret stays in memory until the next save of the accounts.
    QCOMPARE(m_data->getAccounts().value(SettingKeys::appleClientSecret), fault.isEmpty() ? QStringLiteral("secret-1") : QString());
    // Never written to disk, whatever the answer was.
    QVERIFY(!storedAccounts().contains(SettingKeys::appleClientSecret));
}

// ---- Faults -------------------------------------------------------------------------------------

void TestSettingData::faultsTakeFailurePath_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("kind");

    // Six operations times seven kinds give 42 rows.
    const QStringList operations{"registerAccount", "getAddressContactList", "getHistoryDataList",
                                 "getOutlinePhoneNumber", "getOnLineStatus", "setOnLineStatus"};
    const QStringList kinds{"timeout", "http500", "html", "malformed", "drop", "cut", "oversize"};
    for (const QString &operation : operations) {
        for (const QString &kind : kinds)
            QTest::addRow("%s %s", qPrintable(operation), qPrintable(kind)) << operation << kind;
    }
}

void TestSettingData::faultsTakeFailurePath()
{
    QFETCH(QString, operation);
    QFETCH(QString, kind);
    QVERIFY(signIn());
    // Known values are stored first, so a fault that overwrote them in part would show in the
    // comparisons at the end.
    setAccounts({{SettingKeys::outlinePhoneNumberCount, QStringLiteral("1")},
                 {SettingKeys::outlinePhoneNumberKey(0), QStringLiteral("0312345678")},
                 {SettingKeys::statusName, QStringLiteral("外出中")}});
    // Snapshots of both disk and memory, to compare after the failure.
    const SettingsMap before = storedAccounts();
    const SettingsMap beforeInMemory = m_data->getAccounts();

    QJsonObject options;
    // For timeout the server delays 3 s and the client's timing is set lower; every other kind
    // goes to setFault under its own name.
    if (kind == QLatin1String("timeout")) {
        m_data->setTiming({1000, 200, 2000});
        options.insert(QStringLiteral("seconds"), 3);
    }
    QVERIFY(m_standin.setFault(pathOf(operation), kind == QLatin1String("timeout") ? QStringLiteral("delay") : kind, options));

    QSignalSpy login(m_data.get(), &SettingData::signal_login_result);
    QSignalSpy address(m_data.get(), &SettingData::signal_get_address_result);
    QSignalSpy history(m_data.get(), &SettingData::signal_get_history_result);
    QSignalSpy numbers(m_data.get(), &SettingData::signal_getOutlinePhoneNumber_result);
    QSignalSpy status(m_data.get(), &SettingData::signal_onlinestatus_update);
    QSignalSpy finished(m_data->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    run(operation);
    // A directory page that fails is asked for once more before the load fails, and not again. (The
    // server may see more: the network access sends a request again by itself when a kept-alive
    // connection closes without an answer.)
    const bool directory = operation == QLatin1String("getAddressContactList");
    // The directory waits for two replies, the failing page and its one repeat; every other
    // operation waits for one.
    QVERIFY(waitForReplies(finished, directory ? 2 : 1));
    if (directory) {
        // After the repeat nothing is left in flight, and exactly two replies finished.
        QCOMPARE(accountRequestsInFlight(m_data.get()), 0);
        QCOMPARE(finished.count(), 2);
    }

    if (operation == QLatin1String("registerAccount")) {
        QCOMPARE(login.count(), 1);
        QCOMPARE(login.at(0).at(0).value<LoginResult>().value("success"), QStringLiteral("false"));
        // A 500 answer gives this fixed message for the login.
        if (kind == QLatin1String("http500"))
            QCOMPARE(login.at(0).at(0).value<LoginResult>().value("message"), QStringLiteral("内部エラー"));
        // Transport faults still give a non-empty message for the login.
        if (kind == QLatin1String("timeout") || kind == QLatin1String("drop") || kind == QLatin1String("cut") ||
            kind == QLatin1String("oversize"))
            QVERIFY(!login.at(0).at(0).value<LoginResult>().value("message").isEmpty());
    } else if (operation == QLatin1String("getAddressContactList")) {
        QCOMPARE(address.count(), 1);
        QCOMPARE(address.at(0).at(1).value<SettingData::LoadState>(), SettingData::LoadFailed);
    } else if (operation == QLatin1String("getHistoryDataList")) {
        QCOMPARE(history.count(), 1);
        // History reports an empty next URL and the LoadFailed state.
        QCOMPARE(history.at(0).at(0).toString(), QString());
        QCOMPARE(m_data->historyLoadState(), SettingData::LoadFailed);
    } else if (operation == QLatin1String("getOutlinePhoneNumber")) {
        QCOMPARE(numbers.count(), 1);
    } else {
        // The two status operations emit no update on failure.
        QCOMPARE(status.count(), 0);
    }
    // No fault changes the accounts, either in memory or on disk, and none updates the main view.
    QCOMPARE(m_data->getAccounts(), beforeInMemory);
    QCOMPARE(storedAccounts(), before);
    QCOMPARE(m_host.updateMainViewCalls, 0);
}

void TestSettingData::nextPageOnAnotherHostIsRefused_data()
{
    QTest::addColumn<QString>("host"); // where the first page's next_page_url points; %1 = our port
    QTest::newRow("same server, other name") << "localhost:%1";
    QTest::newRow("other host") << "elsewhere.example:%1";
    QTest::newRow("other port") << "127.0.0.1:1";
    // "http" keeps the server's own next URL and changes only its scheme.
    QTest::newRow("plain http") << "http";
    // Credentials put in front of the right host and port.
    QTest::newRow("credentials in the URL") << "user:pw@127.0.0.1:%1";
}

// The cookie and the service credential go to the configured server only: a next page elsewhere is
// not asked for, is logged, and ends the load as failed with the rows received so far.
void TestSettingData::nextPageOnAnotherHostIsRefused()
{
    QFETCH(QString, host);
    QVERIFY(signIn());
    QTemporaryDir logDir;
    // The logger is local, and the guard declared after it runs first, so the default is unset
    // before the logger is destroyed.
    Logger logger(logDir.path());
    Logger::setDefault(&logger);
    auto resetLogger = qScopeGuard([] { Logger::setDefault(nullptr); });

    QSignalSpy history(m_data.get(), &SettingData::signal_get_history_result);
    m_data->getHistoryDataList(QString());
    QVERIFY(history.wait(15000));
    QCOMPARE(m_data->historyDataList().size(), 20);
    const QString next = history.at(0).at(0).toString();
    QVERIFY(next.startsWith(QStringLiteral("https://127.0.0.1:")));
    // For the other rows %1 is filled with the server's port.
    const QString foreign = host == QLatin1String("http")
        ? QString(next).replace(QStringLiteral("https:"), QStringLiteral("http:"))
        : QStringLiteral("https://%1/api/mobile/callHistory?page=2").arg(host.arg(m_standin.port()));

    const int requestsBefore = m_standin.requestCount();
    m_data->getHistoryDataList(foreign);
    // Refused at once: the signal has come, no reply is under way, and the log says why.
    QCOMPARE(history.count(), 2);
    QCOMPARE(history.at(1).at(0).toString(), QString());
    QCOMPARE(m_data->historyLoadState(), SettingData::LoadFailed);
    QCOMPARE(accountRequestsInFlight(m_data.get()), 0);
    QFile log(logger.filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log line names the operation and the refused URL.
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral("[getHistoryDataList] next_page_url refused, not on the account server: ") + foreign));
    QCOMPARE(m_data->historyDataList().size(), 20);
    // Nothing reached the server for the refused link.
    QCOMPARE(m_standin.requestCount(), requestsBefore);

    // The server's own next page is still followed.
    m_data->getHistoryDataList(next);
    QVERIFY(history.wait(15000));
    QCOMPARE(m_data->historyDataList().size(), 40);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSettingData)
#include "tst_settingdata.moc"

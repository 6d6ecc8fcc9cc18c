// The account server misbehaving while the program runs: a time-out, HTTP 500, an HTML page, broken
// JSON, a connection dropped without an answer or halfway through one, a 2 MiB answer, and a history
// page whose next_page_url leads to another host. Each ends in the screen's error text (directory,
// history) or the login screen's error box; nothing hangs, nothing stored changes, and every request
// that reached a server carried the configured server's address.
#include "accountrequests.h"
#include "mainwindowbench.h"
#include "modalanswerer.h"
#include "quickitems.h"
#include "residentmemory.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "platform/themesource.h"
#include "session/directory.h"
#include "storage/settingkeys.h"
#include "views/common/emptyerrorview.h"
#include "views/main/addressview.h"
#include "views/main/historylistmodel.h"
#include "views/main/historyview.h"
#include "views/main/loginview.h"
#include "views/main/mainframe.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWidget>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

namespace {
const QString kDirectoryPath = QStringLiteral("/api/mobile/getDirectories");
const QString kHistoryPath = QStringLiteral("/api/mobile/callHistory");
const QString kLoginPath = QStringLiteral("/api/mobile/login");
const QString kLoginFailed = QStringLiteral("ログインに失敗しました : ");

} // namespace

class TstServerFaults : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;

    MainFrame *frame() const { return m_bench.window()->mainFrame(); }
    SettingData *settings() const { return m_bench.window()->settingData(); }
    LoginView *login() const { return qobject_cast<LoginView *>(m_bench.window()->currentScreen()); }

    void signIn()
    {
        if (m_bench.window()->screenName() != QLatin1String("loginview"))
            m_bench.window()->showLoginView();
        QVERIFY(login());
        login()->rootObject()->findChild<QObject *>(QStringLiteral("emailText"))
            ->setProperty("text", QStringLiteral("demo@vantuai.example"));
        login()->rootObject()->findChild<QObject *>(QStringLiteral("pwText"))->setProperty("text", QStringLiteral("password"));
        QVERIFY(QuickItems::click(login(), QStringLiteral("loginButton")));
        QTRY_COMPARE_WITH_TIMEOUT(m_bench.window()->screenName(), QStringLiteral("MainFram"), 15000);
    }
    void setFault(const QString &path, const QString &kind)
    {
        // A connection closed before any answer is sent again once by the network stack: that fault
        // stays until cleared, the others hit one request; a directory page is asked for once more
        // before the load fails, so there they hit two.
        QJsonObject options;
        if (kind != QLatin1String("drop"))
            options.insert(QStringLiteral("count"), path == kDirectoryPath ? 2 : 1);
        QString fault = kind;
        if (kind == QLatin1String("timeout")) {
            // The client gives up after 1.5 s; the stand-in answers after 4.
            SettingData::Timing timing = settings()->timing();
            timing.requestTimeoutMs = 1500;
            settings()->setTiming(timing);
            fault = QStringLiteral("delay");
            options.insert(QStringLiteral("seconds"), 4);
        }
        QVERIFY(m_bench.standin().setFault(path, fault, options));
    }
    QString rootText(QWidget *view, const char *name) const
    {
        return static_cast<QQuickWidget *>(view)->rootObject()->property(name).toString();
    }
    bool noRequestInFlight() const { return accountRequestsInFlight(settings()) == 0; }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_bench.startAtSignIn(&error), qPrintable(error));
        signIn();
    }
    void cleanupTestCase()
    {
        m_bench.closeWindow();
        ThemeSource::setOverride(std::nullopt);
    }
    void cleanup()
    {
        m_bench.standin().control(QStringLiteral("clear-faults"));
        if (settings())
            settings()->setTiming(SettingData::Timing());
    }

    void faultOnScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("kind");
        const QStringList kinds{"timeout", "http500", "html", "malformed", "drop", "cut", "oversize"};
        for (const QString &screen : {QStringLiteral("directory"), QStringLiteral("history"), QStringLiteral("login")}) {
            for (const QString &kind : kinds)
                QTest::addRow("%s %s", qPrintable(screen), qPrintable(kind)) << screen << kind;
        }
        QTest::newRow("history foreign_next") << "history" << "foreign_next";
    }
    void faultOnScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, kind);
        if (m_bench.window()->screenName() != QLatin1String("MainFram"))
            signIn();
        // The loads that follow a sign-in or an earlier row have ended.
        QTRY_VERIFY_WITH_TIMEOUT(noRequestInFlight(), 20000);
        const SettingsMap before = settings()->getAccounts();
        const int from = m_bench.standin().requestCount();
        const long memoryBefore = residentKiBOfSelf();
        const int logFrom = m_bench.logText().size();

        if (screen == QLatin1String("directory")) {
            setFault(kDirectoryPath, kind);
            frame()->showAddressList();
            AddressView *view = frame()->addressView();
            view->slot_reload_click();
            QTRY_COMPARE_WITH_TIMEOUT(rootText(view, "err_string"), EmptyErrorView::kFailureText, 20000);
            QVERIFY(QuickItems::isShown(view, QStringLiteral("retryButton")));
            QCOMPARE(m_bench.window()->directory()->state(), Directory::State::LoadFailed);
        } else if (screen == QLatin1String("history")) {
            setFault(kHistoryPath, kind);
            frame()->showHistoryList();
            HistoryView *view = frame()->historyView();
            if (kind == QLatin1String("foreign_next")) {
                // The first page arrives; its next page is on another host and is never asked for.
                QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 20, 20000);
                QTRY_VERIFY(!view->nextPageUrl().isEmpty());
                QVERIFY(view->nextPageUrl().startsWith(QStringLiteral("https://localhost:")));
                view->slot_get_nextpage_data();
                QVERIFY(m_bench.logText().mid(logFrom).contains(
                    QStringLiteral("[getHistoryDataList] next_page_url refused, not on the account server: ")));
                QCOMPARE(view->model()->rowCount(), 20); // the rows shown stay
            }
            QTRY_COMPARE_WITH_TIMEOUT(rootText(view, "err_string"), EmptyErrorView::kFailureText, 20000);
            QCOMPARE(settings()->historyLoadState(), SettingData::LoadFailed);
        } else {
            m_bench.window()->showLoginView();
            setFault(kLoginPath, kind);
            ModalAnswerer answerer;
            answerer.answer(QStringLiteral("OK"));
            login()->rootObject()->findChild<QObject *>(QStringLiteral("emailText"))
                ->setProperty("text", QStringLiteral("demo@vantuai.example"));
            login()->rootObject()->findChild<QObject *>(QStringLiteral("pwText"))->setProperty("text", QStringLiteral("password"));
            QVERIFY(QuickItems::click(login(), QStringLiteral("loginButton")));
            QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 20000);
            const QString text = answerer.seen().first().text;
            // An answer that is no JSON object carries no message: the text then ends after the colon.
            QVERIFY2(text.startsWith(kLoginFailed), qPrintable(text));
            QCOMPARE(m_bench.window()->screenName(), QStringLiteral("loginview"));
            QCOMPARE(login()->rootObject()->property("showprogressBar").toBool(), false);
        }

        // Nothing stored changed (a failed sign-in stores only that it failed), and no request is left
        // hanging.
        SettingsMap after = settings()->getAccounts();
        if (screen == QLatin1String("login")) {
            QCOMPARE(after.value(SettingKeys::accountLogin), QStringLiteral("false"));
            after[SettingKeys::accountLogin] = before.value(SettingKeys::accountLogin);
        }
        QCOMPARE(after, before);
        QTRY_VERIFY_WITH_TIMEOUT(noRequestInFlight(), 10000);
        // Every request went to the configured server under its own address, cookie and all.
        const QList<LoggedRequest> requests = m_bench.standin().requests(from);
        QVERIFY(!requests.isEmpty());
        for (const LoggedRequest &request : requests)
            QCOMPARE(request.header(QStringLiteral("Host")), m_bench.standin().address());
        qInfo("%s %s: %d request(s), log: %s, memory %ld -> %ld KiB", qPrintable(screen), qPrintable(kind),
              int(requests.size()),
              qPrintable(m_bench.logText().mid(logFrom).split(QLatin1Char('\n')).filter(QStringLiteral("Error:")).join(QStringLiteral(" | "))),
              memoryBefore, residentKiBOfSelf());
    }
};

QTEST_MAIN(TstServerFaults)
#include "tst_serverfaults.moc"

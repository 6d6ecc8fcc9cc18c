// The online status picker of the running program, opened from the status bar's chip, against the
// local service (the HTTPS stand-in and kamailio), driven through its real document: built-in statuses
// set at once or with a duration, 着信可 clearing the status, a name and a duration of the user's own
// (kept across a kill of the program), the Delete menu rules, refused requests, the end text of the
// active status, the remembered size and screenshots of the three pages.
//
// The kill case runs the program's main window in a second process (this executable with
// --picker-child), which is killed with SIGKILL by PID once the picker has closed.
#include "accountrequests.h"
#include "mainwindowbench.h"
#include "quickitems.h"
#include "screenshots.h"

#include "api/extraca.h"
#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "app/windowsizememory.h"
#include "base/apppaths.h"
#include "base/logger.h"
#include "platform/themesource.h"
#include "storage/settingkeys.h"
#include "views/calls/onlinestatuslistmodel.h"
#include "views/calls/onlinestatusview.h"
#include "views/calls/statusbar.h"
#include "views/main/loginview.h"
#include "views/main/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QProcess>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>

namespace {
const QString kStatusPath = QStringLiteral("/api/mobile/staffOfflineStatus");
const QString kChildArgument = QStringLiteral("--picker-child");
const char kChildHidden[] = "PICKER-HIDDEN";
constexpr int kDemoUserId = 1; // demo@vantuai.example on the stand-in

// Works the picker the way a user does: clicks on the chip and on rows, typing into the editors.
class PickerDriver {
public:
    explicit PickerDriver(StatusBar *bar) : m_bar(bar) {}

    OnlineStatusView *picker() const { return m_bar->onlineStatusView(); }

    bool open()
    {
        if (!QuickItems::click(m_bar, QStringLiteral("statusChip")))
            return false;
        settle();
        return picker() && picker()->isVisible();
    }
    bool clickRow(int row) { return reveal(row) && clickAndSettle(QStringLiteral("row_%1").arg(row)); }
    bool clickDetail(int row) { return reveal(row) && clickAndSettle(QStringLiteral("detail_%1").arg(row)); }
    bool clickOk() { return clickAndSettle(QStringLiteral("okButton")); }
    bool clickBack() { return clickAndSettle(QStringLiteral("prevButton")); }
    // A right-click on a row; a menu still open from before is closed first.
    bool rightClickRow(int row)
    {
        if (QMenu *menu = picker()->contextMenu())
            menu->hide();
        reveal(row);
        QQuickItem *item = QuickItems::find(picker(), QStringLiteral("row_%1").arg(row));
        if (!item || !item->isVisible())
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(picker(), Qt::RightButton, Qt::NoModifier, centre.toPoint());
        settle();
        return true;
    }
    // Replaces an editor's text the way an input method commits typed text (Japanese names come so).
    bool type(const QString &editor, const QString &text)
    {
        QQuickItem *field = QuickItems::find(picker(), editor);
        if (!field || !field->isVisible())
            return false;
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(field, &commit);
        settle();
        return field->property("text").toString() == text;
    }
    // Moves the unit box down by steps with the keyboard (分, 時間, 日).
    bool chooseUnit(int steps)
    {
        QQuickItem *box = QuickItems::find(picker(), QStringLiteral("unitBox"));
        if (!box || !box->isVisible())
            return false;
        box->forceActiveFocus();
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(picker(), Qt::Key_Down);
        settle();
        return box->property("currentIndex").toInt() == steps;
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < picker()->model()->rowCount(); ++i)
            names << picker()->model()->rowAt(i).name;
        return names;
    }
    static void settle() { QTest::qWait(30); } // destroyed rows go, new rows lay out

private:
    // Scrolls the list so that the row is in view, as a user would before clicking it.
    bool reveal(int row)
    {
        QQuickItem *list = QuickItems::find(picker(), QStringLiteral("listView"));
        constexpr int contain = 4; // ListView.Contain
        const bool done = list && QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row),
                                                            Q_ARG(int, contain));
        settle();
        return done;
    }
    bool clickAndSettle(const QString &objectName)
    {
        const bool clicked = QuickItems::click(picker(), objectName);
        settle();
        return clicked;
    }

    StatusBar *m_bar;
};

// The account settings as the database file holds them, read on a connection of the test's own (the
// program's store keeps the default connection).
SettingsMap accountsInFile(const QString &file)
{
    SettingsMap accounts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-reader"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select Key, Value from settings where Category = '1'"), db);
            while (query.next())
                accounts.insert(query.value(0).toString(), query.value(1).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-reader"));
    return accounts;
}

// The picker flow whose result must survive a kill: a name of the user's and a typed 15 時間.
bool chooseOwnNameFor15Hours(PickerDriver &driver, const QString &name)
{
    const int customRow = int(driver.rowNames().size()) - 1;
    return driver.clickRow(customRow) && driver.type(QStringLiteral("customNameEditor"), name) &&
           driver.clickRow(int(driver.rowNames().size()) - 1) // the duration entry row
           && driver.type(QStringLiteral("customTimeEditor"), QStringLiteral("15")) && driver.chooseUnit(1) &&
           driver.clickOk();
}

// The second process of the kill case: the program's main window on the same data directory (signed
// in), the flow above, then a line on stdout; it waits there until it is killed.
int runPickerChild(const QStringList &arguments)
{
    const QString programDir = arguments.value(2);
    const QString dataDir = arguments.value(3);
    const QString caFile = arguments.value(4);
    const QString name = arguments.value(5);
    QDir::setCurrent(programDir);
    AppPaths::initWithDataDir(dataDir);
    Logger logger(AppPaths::logDir());
    Logger::setDefault(&logger);
    if (!ExtraCa::addToDefaultConfiguration(caFile, nullptr))
        return 2;
    MainWindow window(&logger);
    window.show();
    if (!QTest::qWaitFor([&] { return window.mainFrame() != nullptr; }, 15000))
        return 3;
    PickerDriver driver(window.mainFrame()->statusBar());
    if (!driver.open() || !chooseOwnNameFor15Hours(driver, name) || driver.picker()->isVisible())
        return 4;
    std::printf("%s\n", kChildHidden);
    std::fflush(stdout);
    return QApplication::exec(); // until SIGKILL
}
} // namespace

class TestOnlineStatus : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;

    StatusBar *bar() const { return m_bench.window()->mainFrame()->statusBar(); }
    SettingData *settings() const { return m_bench.window()->settingData(); }
    QVariant chip(const char *name) const { return bar()->rootObject()->property(name); }
    QVariant page(const char *name) const { return bar()->onlineStatusView()->rootObject()->property(name); }
    // The status signal has come (it may have come while the test clicked).
    static bool updated(const QSignalSpy &updates)
    {
        return QTest::qWaitFor([&] { return !updates.isEmpty(); }, 15000);
    }
    QList<LoggedRequest> statusRequests(int from)
    {
        QList<LoggedRequest> found;
        for (const LoggedRequest &request : m_bench.standin().requests(from))
            if (request.path == kStatusPath)
                found << request;
        return found;
    }
    // The status the stand-in keeps for the demo user: name, start, end.
    QStringList serverStatus()
    {
        const QJsonArray value = m_bench.standin()
                                     .control(QStringLiteral("state"))
                                     .value(QStringLiteral("statuses"))
                                     .toObject()
                                     .value(QString::number(kDemoUserId))
                                     .toArray();
        QStringList status;
        for (const QJsonValue &part : value)
            status << part.toString();
        return status;
    }
    // Sets a status through the account-server client and waits for the chip to follow.
    void setStatus(const QString &name, const QString &minutes)
    {
        QSignalSpy updates(settings(), &SettingData::signal_onlinestatus_update);
        settings()->setOnLineStatus(name, minutes);
        QVERIFY(updated(updates));
        QCOMPARE(chip("statusString").toString(), name);
    }
    // Through the login screen, as a user signs in.
    void signIn()
    {
        auto *login = qobject_cast<LoginView *>(m_bench.window()->currentScreen());
        QVERIFY(login);
        QuickItems::find(login, QStringLiteral("emailText"))
            ->setProperty("text", QStringLiteral("demo@vantuai.example"));
        QuickItems::find(login, QStringLiteral("pwText"))->setProperty("text", QStringLiteral("password"));
        QVERIFY(QuickItems::click(login, QStringLiteral("loginButton")));
        QTRY_VERIFY_WITH_TIMEOUT(m_bench.window()->mainFrame(), 15000);
    }
    void screenshot(const QString &name)
    {
        QVERIFY(Screenshots::saveBothSchemes(bar()->onlineStatusView(), name, m_bench.window(), 50));
    }
    // Makes sure the user's own names 研修 (3時間) and 外勤 (45分) exist, typed as a user does, with 外勤
    // active until its end.
    void prepareOwnNames()
    {
        PickerDriver driver(bar());
        const struct {
            QString name, digits;
            int unitSteps;
        } own[] = {{QStringLiteral("研修"), QStringLiteral("3"), 1},
                   {QStringLiteral("外勤"), QStringLiteral("45"), 0}};
        for (const auto &entry : own) {
            QVERIFY(driver.open());
            if (driver.rowNames().contains(entry.name)) {
                driver.picker()->close();
                continue;
            }
            QVERIFY(driver.clickRow(int(driver.rowNames().size()) - 1));
            QVERIFY(driver.type(QStringLiteral("customNameEditor"), entry.name));
            QVERIFY(driver.clickRow(int(driver.rowNames().size()) - 1));
            QVERIFY(driver.type(QStringLiteral("customTimeEditor"), entry.digits));
            QVERIFY(driver.chooseUnit(entry.unitSteps));
            QVERIFY(driver.clickOk());
        }
        setStatus(QStringLiteral("外勤"), QStringLiteral("60"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_bench.startAtSignIn(&error), qPrintable(error));
        signIn();
        QVERIFY(!QTest::currentTestFailed());
        // The main screen asks for the status once; its answer must not cross the cases' own requests.
        QTRY_COMPARE_WITH_TIMEOUT(chip("statusString").toString(), QStringLiteral("着信可"), 15000);
        QVERIFY(!bar()->onlineStatusView()); // created on the first click only
    }

    void cleanupTestCase()
    {
        m_bench.closeWindow();
        ThemeSource::setOverride(std::nullopt);
    }

    void cleanup()
    {
        m_bench.standin().control(QStringLiteral("clear-faults"));
        if (m_bench.window() && m_bench.window()->mainFrame() && bar()->onlineStatusView())
            bar()->onlineStatusView()->close();
    }

    // Each way of choosing: the request the stand-in received, the window closed, the chip and the
    // stored status taken from the answer.
    void choosing_data()
    {
        QTest::addColumn<QStringList>("steps"); // "row:<i>", "row:last", "detail:<i>", "type:<digits>", "ok"
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("mode");

        QTest::newRow("会議中 directly: one day") << QStringList{"row:2"} << "PATCH"
                                                  << "会議中"
                                                  << "1440" << 1;
        QTest::newRow("詳細設定 on 外出中, 2時間, 完了") << QStringList{"detail:3", "row:3", "ok"} << "PATCH"
                                                         << "外出中"
                                                         << "120" << 1;
        QTest::newRow("詳細設定 on 休憩中, 30分 then 8時間: the last tick counts")
            << QStringList{"detail:4", "row:1", "row:5", "ok"} << "PATCH"
            << "休憩中"
            << "480" << 1;
        QTest::newRow("着信可: DELETE") << QStringList{"row:0"} << "DELETE"
                                        << "着信可" << QString() << 0;
    }
    void choosing()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, method);
        QFETCH(QString, name);
        QFETCH(QString, duration);
        QFETCH(int, mode);

        setStatus(QStringLiteral("対応中"), QStringLiteral("30")); // something to change or clear
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        QSignalSpy updates(settings(), &SettingData::signal_onlinestatus_update);
        const int mark = m_bench.standin().requestCount();
        for (const QString &step : steps) {
            const QStringList parts = step.split(QLatin1Char(':'));
            if (step == QLatin1String("row:last"))
                QVERIFY2(driver.clickRow(int(driver.rowNames().size()) - 1), qPrintable(step));
            else if (parts.at(0) == QLatin1String("row"))
                QVERIFY2(driver.clickRow(parts.at(1).toInt()), qPrintable(step));
            else if (parts.at(0) == QLatin1String("type"))
                QVERIFY2(driver.type(QStringLiteral("customTimeEditor"), parts.at(1)), qPrintable(step));
            else if (parts.at(0) == QLatin1String("detail"))
                QVERIFY2(driver.clickDetail(parts.at(1).toInt()), qPrintable(step));
            else
                QVERIFY(driver.clickOk());
        }
        QVERIFY(!driver.picker()->isVisible());
        QVERIFY(updated(updates));

        const QList<LoggedRequest> sent = statusRequests(mark);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).method, method);
        const QJsonObject body = QJsonDocument::fromJson(sent.at(0).body.toUtf8()).object();
        if (method == QLatin1String("PATCH")) {
            QCOMPARE(body.value(QStringLiteral("duration")).toString(), duration);
            QCOMPARE(body.value(QStringLiteral("name")).toString(), name);
        }
        QCOMPARE(chip("statusString").toString(), name);
        QCOMPARE(chip("statusMode").toInt(), mode);
        const SettingsMap accounts = settings()->getAccounts();
        const QStringList server = serverStatus();
        if (method == QLatin1String("DELETE")) {
            QVERIFY(server.isEmpty());
            QVERIFY(accounts.value(SettingKeys::statusStartTime).isEmpty());
            QVERIFY(accounts.value(SettingKeys::statusEndTime).isEmpty());
            QVERIFY(!bar()->isEndTimeCheckRunning());
        } else {
            QCOMPARE(server.value(0), name);
            QCOMPARE(accounts.value(SettingKeys::statusStartTime), server.value(1));
            QCOMPARE(accounts.value(SettingKeys::statusEndTime), server.value(2));
        }
    }

    // The active status shows its end on the status page; 着信可 and the other rows never do.
    void endTextOfTheActiveRow()
    {
        setStatus(QStringLiteral("会議中"), QStringLiteral("90"));
        const QDateTime end =
            QDateTime::fromString(serverStatus().value(2), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(end.isValid());
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        const OnlineStatusListModel *model = driver.picker()->model();
        QCOMPARE(model->rowAt(2).name, QStringLiteral("会議中"));
        QCOMPARE(model->rowAt(2).status,
                 end.toString(QStringLiteral("MM-dd hh:mm")) + QStringLiteral("に終了します"));
        QQuickItem *shown = QuickItems::find(driver.picker(), QStringLiteral("rowStatus_2"));
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->property("text").toString(), model->rowAt(2).status);
        for (int i = 0; i < model->rowCount(); ++i)
            if (i != 2)
                QVERIFY2(model->rowAt(i).status.isEmpty(), qPrintable(model->rowAt(i).name));
        screenshot(QStringLiteral("onlinestatus_page0"));

        // On the duration page the chosen status is only a name.
        QVERIFY(driver.clickDetail(2));
        QVERIFY(model->rowAt(0).status.isEmpty());

        // 着信可 stored with an end (an inconsistent answer) still shows none.
        driver.picker()->close();
        m_bench.setAccount(SettingKeys::statusName, QStringLiteral("着信可"));
        QVERIFY(driver.open());
        QVERIFY(model->rowAt(0).status.isEmpty());
    }

    // Back from each page returns to the one before with nothing chosen; 完了 only shows when a
    // choice is complete.
    void pagesAndBack()
    {
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        QVERIFY(!QuickItems::isShown(driver.picker(), QStringLiteral("prevButton")));
        QVERIFY(!QuickItems::isShown(driver.picker(), QStringLiteral("detail_0"))); // 着信可
        QVERIFY(QuickItems::isShown(driver.picker(), QStringLiteral("detail_1")));
        const int statusCount = int(driver.rowNames().size());
        QVERIFY(!QuickItems::isShown(driver.picker(), QStringLiteral("detail_%1").arg(statusCount - 1)));

        QVERIFY(driver.clickRow(statusCount - 1)); // a name of the user's: page 1 with the name editor
        QCOMPARE(driver.picker()->page(), int(OnlineStatusView::DurationPage));
        QVERIFY(QuickItems::isShown(driver.picker(), QStringLiteral("customNameEditor")));
        QVERIFY(driver.clickRow(2)); // 1時間, but no name yet
        QVERIFY(QuickItems::isShown(driver.picker(), QStringLiteral("tick_2")));
        QVERIFY(!QuickItems::isShown(driver.picker(), QStringLiteral("okButton")));
        QVERIFY(driver.type(QStringLiteral("customNameEditor"), QStringLiteral("出張")));
        QVERIFY(QuickItems::isShown(driver.picker(), QStringLiteral("okButton")));
        screenshot(QStringLiteral("onlinestatus_page1"));

        QVERIFY(driver.clickRow(int(driver.rowNames().size()) - 1)); // typed duration: page 2
        QCOMPARE(driver.picker()->page(), int(OnlineStatusView::CustomDurationPage));
        QCOMPARE(driver.rowNames(),
                 (QStringList{OnlineStatusView::kCustomEntry, OnlineStatusView::kCustomEntry}));
        QVERIFY(!QuickItems::isShown(driver.picker(), QStringLiteral("okButton")));
        QVERIFY(driver.type(QStringLiteral("customTimeEditor"), QStringLiteral("0")));
        QVERIFY2(!QuickItems::isShown(driver.picker(), QStringLiteral("okButton")),
                 "zero minutes cannot be sent");
        QVERIFY(driver.type(QStringLiteral("customTimeEditor"), QStringLiteral("045")));
        QVERIFY(QuickItems::isShown(driver.picker(), QStringLiteral("okButton")));
        screenshot(QStringLiteral("onlinestatus_page2"));

        QVERIFY(driver.clickBack()); // page 1: the name stays, the typed duration is gone
        QCOMPARE(driver.picker()->page(), int(OnlineStatusView::DurationPage));
        QCOMPARE(QuickItems::find(driver.picker(), QStringLiteral("customNameEditor"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("出張"));
        QCOMPARE(driver.rowNames().size(), 1 + 5 + driver.picker()->customLists().times.size() + 1);
        QVERIFY(!QuickItems::isShown(driver.picker(), QStringLiteral("okButton")));
        QVERIFY(driver.clickBack()); // page 0 again, every status
        QCOMPARE(driver.picker()->page(), int(OnlineStatusView::StatusPage));
        QCOMPARE(driver.rowNames().size(), statusCount);
        QVERIFY(!QuickItems::isShown(driver.picker(), QStringLiteral("prevButton")));
        QVERIFY(!driver.picker()->customLists().names.contains(QStringLiteral("出張"))); // never confirmed
        QCOMPARE(QuickItems::find(driver.picker(), QStringLiteral("footerNote"))->property("text").toString(),
                 QStringLiteral("外線から不在時に着信があった時、AIが読み上げるステータスを設定できます。"
                                "内線の場合はステータスに関わらず着信します。"));
    }

    // Delete is offered on the user's own rows only, never on the own status in force until its end.
    void deleteMenu_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("offered");

        QTest::newRow("着信可 (built in)") << "着信可" << false;
        QTest::newRow("会議中 (built in)") << "会議中" << false;
        QTest::newRow("外勤: own, active with an end") << "外勤" << false;
        QTest::newRow("研修: own, not active") << "研修" << true;
        QTest::newRow("the entry row") << OnlineStatusView::kCustomEntry << false;
    }
    void deleteMenu()
    {
        QFETCH(QString, row);
        QFETCH(bool, offered);

        prepareOwnNames();
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        QVERIFY(driver.rightClickRow(int(driver.rowNames().lastIndexOf(row))));
        QMenu *menu = driver.picker()->contextMenu();
        const bool shown = menu && menu->isVisible();
        QCOMPARE(shown, offered);
        if (shown) {
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Delete"));
            menu->hide();
        }
    }

    void deletingOwnRows()
    {
        prepareOwnNames();
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        const auto stored = [this] {
            return CustomStatusLists::load(accountsInFile(settings()->databaseFile()));
        };

        // A status of the user's: the row goes, and the settings file loses it at once.
        QVERIFY(driver.rightClickRow(int(driver.rowNames().indexOf(QStringLiteral("研修")))));
        QVERIFY(driver.picker()->contextMenu()->isVisible());
        driver.picker()->contextMenu()->actions().at(0)->trigger();
        PickerDriver::settle();
        QVERIFY(!driver.rowNames().contains(QStringLiteral("研修")));
        QVERIFY(driver.rowNames().contains(QStringLiteral("外勤")));
        QVERIFY(!stored().names.contains(QStringLiteral("研修")));
        QVERIFY(stored().names.contains(QStringLiteral("外勤")));

        // Page 1: built-in durations and the entry row offer nothing; deleting 3時間 keeps the tick on
        // 45分, which moves up a row.
        QVERIFY(driver.clickDetail(1));
        const int ownFrom =
            int(driver.rowNames().indexOf(QStringLiteral("3時間"))); // after the built-in ones
        QVERIFY(ownFrom >= 1 + 5);
        QCOMPARE(driver.rowNames().mid(ownFrom, 2),
                 (QStringList{QStringLiteral("3時間"), QStringLiteral("45分")}));
        QVERIFY(driver.clickRow(ownFrom + 1));
        for (int row : {1, 5, int(driver.rowNames().size()) - 1}) {
            QVERIFY(driver.rightClickRow(row));
            QVERIFY2(!driver.picker()->contextMenu()->isVisible(), qPrintable(driver.rowNames().at(row)));
        }
        QVERIFY(driver.rightClickRow(ownFrom));
        QVERIFY(driver.picker()->contextMenu()->isVisible());
        driver.picker()->contextMenu()->actions().at(0)->trigger();
        PickerDriver::settle();
        QVERIFY(!driver.rowNames().contains(QStringLiteral("3時間")));
        QCOMPARE(driver.rowNames().at(ownFrom), QStringLiteral("45分"));
        QVERIFY(driver.picker()->model()->rowAt(ownFrom).isCheck);
        QVERIFY(!stored().times.contains(QStringLiteral("3時間")));

        // 完了 sends the ticked 45分.
        const int mark = m_bench.standin().requestCount();
        QSignalSpy updates(settings(), &SettingData::signal_onlinestatus_update);
        QVERIFY(driver.clickOk());
        QVERIFY(updated(updates));
        QCOMPARE(QJsonDocument::fromJson(statusRequests(mark).value(0).body.toUtf8())
                     .object()
                     .value(QStringLiteral("duration"))
                     .toString(),
                 QStringLiteral("45"));
    }

    // A refused request leaves the chip and the stored status as they were; the next try goes through.
    void refusedRequest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("HTTP 500") << "http500";
        QTest::newRow("truncated answer") << "malformed";
    }
    void refusedRequest()
    {
        QFETCH(QString, kind);

        setStatus(QStringLiteral("休憩中"), QStringLiteral("30"));
        const QString storedEnd = settings()->getAccounts().value(SettingKeys::statusEndTime);
        QVERIFY(m_bench.standin().setFault(
            kStatusPath, kind,
            {{QStringLiteral("method"), QStringLiteral("PATCH")}, {QStringLiteral("count"), 1}}));
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        const int mark = m_bench.standin().requestCount();
        QVERIFY(driver.clickRow(2)); // 会議中
        QVERIFY(!driver.picker()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return statusRequests(mark).size() == 1; }, 15000));
        // The answer (a refusal) is handled.
        QTRY_COMPARE_WITH_TIMEOUT(accountRequestsInFlight(settings(), QStringLiteral("/api/mobile/staffOfflineStatus")), 0, 15000);
        QCOMPARE(chip("statusString").toString(), QStringLiteral("休憩中"));
        QCOMPARE(chip("statusMode").toInt(), 1);
        QCOMPARE(settings()->getAccounts().value(SettingKeys::statusEndTime), storedEnd);

        QSignalSpy updates(settings(), &SettingData::signal_onlinestatus_update);
        QVERIFY(driver.open());
        QVERIFY(driver.clickRow(2));
        QVERIFY(updated(updates));
        QCOMPARE(chip("statusString").toString(), QStringLiteral("会議中"));
        QCOMPARE(serverStatus().value(0), QStringLiteral("会議中"));
    }

    // A name and a typed 15 時間 in a program that is then killed: PATCH 900, and the next start offers
    // both again.
    void ownNameAndDurationSurviveAKill()
    {
        const QString name = QStringLiteral("在宅勤務");
        m_bench.closeWindow();
        const int mark = m_bench.standin().requestCount();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {kChildArgument, QDir::currentPath(), m_bench.dataDir(), m_bench.standin().caFile(), name});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return child.readAllStandardOutput().contains(kChildHidden) ||
                                child.state() == QProcess::NotRunning;
                     },
                     60000) &&
                     child.state() == QProcess::Running,
                 qPrintable(QStringLiteral("child exit %1").arg(child.exitCode())));
        child.kill(); // SIGKILL to its PID: no destructor, no program end
        QVERIFY(child.waitForFinished(10000));

        QVERIFY(QTest::qWaitFor([&] { return !statusRequests(mark).isEmpty(); }, 15000));
        const LoggedRequest sent = statusRequests(mark).constLast();
        QCOMPARE(sent.method, QStringLiteral("PATCH"));
        const QJsonObject body = QJsonDocument::fromJson(sent.body.toUtf8()).object();
        QCOMPARE(body.value(QStringLiteral("duration")).toString(), QStringLiteral("900"));
        QCOMPARE(body.value(QStringLiteral("name")).toString(), name);

        m_bench.openWindow();
        QVERIFY(m_bench.window()->mainFrame());
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        QVERIFY2(driver.rowNames().contains(name), qPrintable(driver.rowNames().join(QLatin1Char(','))));
        QVERIFY(driver.clickDetail(int(driver.rowNames().indexOf(QStringLiteral("会議中")))));
        QVERIFY2(driver.rowNames().contains(QStringLiteral("15時間")),
                 qPrintable(driver.rowNames().join(QLatin1Char(','))));
        QCOMPARE(driver.rowNames().count(QStringLiteral("15時間")), 1);

        // Chosen again: the lists do not grow.
        const CustomStatusLists before = driver.picker()->customLists();
        QVERIFY(driver.clickBack());
        QVERIFY(chooseOwnNameFor15Hours(driver, name));
        QCOMPARE(driver.picker()->customLists(), before);
    }

    // The size is remembered when the window closes and restored, centred on the pointer, when it
    // opens again.
    void sizeCentredOnThePointer()
    {
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        driver.picker()->resize(300, 500);
        driver.picker()->close();
        QCOMPARE(WindowSizeMemory::stored(m_bench.window()->config(), OnlineStatusView::kSizeName, QSize()),
                 QSize(300, 500));
        QCursor::setPos(400, 300);
        QVERIFY(driver.open());
        QCOMPARE(driver.picker()->size(), QSize(300, 500));
        // Centred on the pointer; the window frame of the platform may shift it by its border.
        const QPoint offCentre = driver.picker()->geometry().center() - QPoint(400, 300);
        QVERIFY2(offCentre.manhattanLength() <= 6,
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    }

    // Sign-out hides an open picker.
    void hiddenAtSignOut()
    {
        PickerDriver driver(bar());
        QVERIFY(driver.open());
        m_bench.window()->mainFrame()->resetLists();
        QVERIFY(!driver.picker()->isVisible());
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().value(1) == kChildArgument)
        return runPickerChild(app.arguments());
    TestOnlineStatus test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onlinestatus.moc"

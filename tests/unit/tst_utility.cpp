/*
 * Data-driven tests of the Utility helpers, most of them as a _data table whose rows are fed one
 * at a time into a single pure function and compared. The cookie tests cover both the text form
 * and a real reply from a local QTcpServer, with the event loop driving server and client
 * together. The cookie text test installs a Logger over a temporary directory as the default for
 * the length of one call, then reads that log file to check whether one failure line was written.
 * The screen tests pass plain rectangles, so placement rules are checked without real monitors,
 * plus one widget check on the primary screen.
 */
#include "base/logger.h"
#include "storage/utility.h"

#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using Rects = QList<QRect>;

class TestUtility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cookieCombination_data()
    {
        QTest::addColumn<QString>("setCookie");
        QTest::addColumn<QString>("expected");
        // Tells whether the row expects one failure line in the log or an empty log.
        QTest::addColumn<bool>("logsFailure");

        // Each line is cut at its first semicolon and the kept parts are joined with nothing
        // between: "a=1; path=/" gives "a=1;" and "b=2; HttpOnly" gives "b=2;", together
        // "a=1;b=2;".
        QTest::newRow("two cookies") << QStringLiteral("a=1; path=/\nb=2; HttpOnly") << QStringLiteral("a=1;b=2;")
                                     << false;
        // Only the first two header lines count; a third cookie is left out of the result.
        QTest::newRow("third cookie ignored") << QStringLiteral("a=1; path=/\nb=2; Secure\nc=3; path=/")
                                              << QStringLiteral("a=1;b=2;") << false;
        QTest::newRow("single cookie") << QStringLiteral("sid=xyz; Path=/; Secure") << QStringLiteral("sid=xyz;")
                                       << false;
        // A line with no semicolon, whichever of the two it is, or no header at all, empties the
        // whole result and logs a failure.
        QTest::newRow("no semicolon") << QStringLiteral("a=1") << QString() << true;
        QTest::newRow("no header") << QString() << QString() << true;
        QTest::newRow("second without semicolon") << QStringLiteral("a=1; path=/\nb=2") << QString() << true;
        QTest::newRow("first without semicolon") << QStringLiteral("a=1\nb=2; path=/") << QString() << true;
    }

    void cookieCombination()
    {
        QFETCH(QString, setCookie);
        QFETCH(QString, expected);
        QFETCH(bool, logsFailure);

        // A fresh directory per row keeps one row's log lines out of the next row's check.
        QTemporaryDir dir;
        Logger logger(dir.path());
        Logger::setDefault(&logger);
        const QString cookies = Utility::parseCookieAndCombine(setCookie);
        // Cleared straight after the call so the default never points at this stack Logger once
        // the slot returns.
        Logger::setDefault(nullptr);

        QCOMPARE(cookies, expected);
        QFile log(logger.filePath());
        // A log file that was never created reads as an empty string, which is what a success row
        // expects.
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        if (logsFailure) {
            // The failure must be exactly one line: a bracketed timestamp of digits, dashes,
            // colons and spaces, the tag "[parseCookieAndCombine]", the word failed and a newline.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\[[-0-9: ]+\\] \\[parseCookieAndCombine\\] failed\\n$"))
                         .match(logged)
                         .hasMatch(),
                     qPrintable(logged));
        } else {
            QCOMPARE(logged, QString());
        }
    }

    // The network layer joins repeated Set-Cookie headers with a line break; checked against a real
    // HTTP reply from 127.0.0.1.
    void cookieFromNetworkReply()
    {
        QTcpServer server;
        // Port 0 lets the system choose a free port, read back through serverPort() to build the
        // URL.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // The reply is written only once a received chunk holds the blank line that ends
                // the request headers.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // The expires value holds a comma and spaces, and the value holds %3D; the
                // expected result shows neither splits the cookie and %3D stays encoded.
                socket->write("HTTP/1.1 200 OK\r\nSet-Cookie: XSRF-TOKEN=abc%3D; expires=Tue, 01 Jan 2030 00:00:00 GMT; "
                              "path=/\r\nSet-Cookie: session=s1; path=/; HttpOnly\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });

        QNetworkAccessManager manager;
        QNetworkReply *reply =
            manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(server.serverPort()))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // wait() runs the event loop, which drives both the server lambdas and the client request;
        // 10 seconds caps a stalled exchange.
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // The reply overload reads both Set-Cookie headers and cuts each at its first semicolon,
        // like the text rows above.
        QCOMPARE(Utility::parseCookieAndCombine(reply), QStringLiteral("XSRF-TOKEN=abc%3D;session=s1;"));
        reply->deleteLater();
    }

    void errorMessageText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // Known English server messages map to fixed Japanese texts; any other message comes back
        // unchanged, and an empty one stays empty.
        QTest::newRow("invalid") << QStringLiteral("Invalid Data") << QStringLiteral("無効なデータ");
        QTest::newRow("internal") << QStringLiteral("Internal Error") << QStringLiteral("内部エラー");
        QTest::newRow("forbidden") << QStringLiteral("Forbidden Account")
                                   << QStringLiteral("アカウントが停止されています。または、管理者ではないです");
        QTest::newRow("incorrect") << QStringLiteral("Incorrect Email or Password")
                                   << QStringLiteral("パスワードまたはメールアドレスが正しくありません");
        QTest::newRow("login failed") << QStringLiteral("login failed") << QStringLiteral("サインインエラー");
        // Matching is case-sensitive: "Login Failed" is returned as it is, while "login failed" is
        // translated.
        QTest::newRow("case differs") << QStringLiteral("Login Failed") << QStringLiteral("Login Failed");
        QTest::newRow("other") << QStringLiteral("Unauthenticated") << QStringLiteral("Unauthenticated");
        QTest::newRow("empty") << QString() << QString();
    }

    void errorMessageText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(Utility::errorMessageText(message), text);
    }

    void base64UrlDecode_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");
        // Trailing padding may be missing or present, and the decoded bytes are read as UTF-8, as
        // the kanji row shows.
        QTest::newRow("token payload, padding dropped") << QStringLiteral("eyJlbWFpbCI6ImFAYi5jIn0")
                                                        << QStringLiteral("{\"email\":\"a@b.c\"}");
        QTest::newRow("utf-8 with padding") << QStringLiteral("eyJlbWFpbCI6IuWxseeUsEBleGFtcGxlLmpwIn0=")
                                            << QStringLiteral("{\"email\":\"山田@example.jp\"}");
        // The base64url alphabet uses '_' and '-' in place of '/' and '+'; these rows make sure
        // both are accepted.
        QTest::newRow("underscore") << QStringLiteral("YWI_Pn4") << QStringLiteral("ab?>~");
        QTest::newRow("hyphen") << QStringLiteral("YT4-Yj8") << QStringLiteral("a>>b?");
        QTest::newRow("empty") << QString() << QString();
    }

    void base64UrlDecode()
    {
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        QCOMPARE(Utility::base64UrlDecode(encoded), decoded);
    }

    void lettersToDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        // Letters become phone-keypad digits, digits stay, everything else goes: "03-1234-ABCD"
        // keeps 0312 and 34, then A, B, C give 222 and D gives 3, so 0312342223.
        QTest::newRow("letters and hyphens") << QStringLiteral("03-1234-ABCD") << QStringLiteral("0312342223");
        QTest::newRow("lower case, all keys") << QStringLiteral("abc def ghi jkl mno pqrs tuv wxyz")
                                              << QStringLiteral("2223334445556667777888" "9999");
        QTest::newRow("symbols dropped") << QStringLiteral("+81 (90) *#1") << QStringLiteral("81901");
        // Full-width digits and letters are not ASCII, so they are dropped and nothing remains.
        QTest::newRow("full-width dropped") << QStringLiteral("０３Ａ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void lettersToDigits()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QCOMPARE(Utility::lettersToDigits(text), digits);
    }

    // The same table as the StatusDuration test, so both functions must give identical results for
    // each row.
    void durationToMinutes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("minutes") << QStringLiteral("30分") << QStringLiteral("30");
        QTest::newRow("hours") << QStringLiteral("8時間") << QStringLiteral("480");
        QTest::newRow("day") << QStringLiteral("1日") << QStringLiteral("1440");
        QTest::newRow("no digits") << QStringLiteral("分") << QStringLiteral("0");
        QTest::newRow("no unit") << QStringLiteral("30") << QStringLiteral("0");
        QTest::newRow("hours and minutes") << QStringLiteral("1時間30分") << QStringLiteral("1");
        QTest::newRow("empty") << QString() << QStringLiteral("0");
    }

    void durationToMinutes()
    {
        QFETCH(QString, text);
        QFETCH(QString, minutes);
        QCOMPARE(Utility::durationToMinutes(text), minutes);
    }

    void addressNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("userName");

        // Withheld callers are shown as this fixed text, for the display name, the user name or
        // both.
        const QString withheld = QStringLiteral("非通知設定");
        // The display name is the quoted or bare text before '<'; the user name is what lies
        // between "sip:" or "sips:" and '@', so parameters and ports never reach it.
        QTest::newRow("quoted name") << QStringLiteral("\"山田 太郎\" <sip:1001@pbx.example>")
                                     << QStringLiteral("山田 太郎") << QStringLiteral("1001");
        QTest::newRow("bare name, sips, params") << QStringLiteral("Bob <sips:2002@pbx.example;transport=tls>")
                                                 << QStringLiteral("Bob") << QStringLiteral("2002");
        // Backslash escapes inside quotes are undone, and a '<' inside quotes does not start the
        // address.
        QTest::newRow("escaped quote") << QStringLiteral("\"a \\\"b\\\" <c>\" <sip:3003@h>")
                                       << QStringLiteral("a \"b\" <c>") << QStringLiteral("3003");
        QTest::newRow("anonymous both") << QStringLiteral("\"Anonymous\" <sip:anonymous@anonymous.invalid>")
                                        << withheld << withheld;
        // "ANONYMOUS caller" still counts as withheld, so the name test is neither exact nor
        // case-sensitive, while the real number stays as the user name.
        QTest::newRow("anonymous name only") << QStringLiteral("\"ANONYMOUS caller\" <sip:0312345678@h>")
                                             << withheld << QStringLiteral("0312345678");
        // Without a display name the user part is shown as it is, even when withheld.
        QTest::newRow("anonymous user only") << QStringLiteral("<sip:AnonYmous@h>") << QStringLiteral("AnonYmous")
                                             << withheld;
        // A display name that equals the number is kept as the name, not replaced.
        QTest::newRow("display equal to number") << QStringLiteral("\"0312345678\" <sip:0312345678@h>")
                                                 << QStringLiteral("0312345678") << QStringLiteral("0312345678");
        QTest::newRow("no display name") << QStringLiteral("sip:1001@pbx.example:5060") << QStringLiteral("1001")
                                         << QStringLiteral("1001");
        // An empty quoted name falls back to the user part, and the scheme is recognised in upper
        // case too.
        QTest::newRow("empty quoted name") << QStringLiteral("\"\" <SIP:4004@h>") << QStringLiteral("4004")
                                           << QStringLiteral("4004");
        // A password after ':' in the user part is dropped and %2B is percent-decoded to '+'.
        QTest::newRow("password, escaped user") << QStringLiteral("sip:%2B8190:pw@h") << QStringLiteral("+8190")
                                                << QStringLiteral("+8190");
        // With no user part or no sip scheme the display name becomes 不明 and the user name is
        // empty.
        QTest::newRow("no user part") << QStringLiteral("sip:pbx.example") << QStringLiteral("不明") << QString();
        QTest::newRow("not sip") << QStringLiteral("tel:0312345678") << QStringLiteral("不明") << QString();
        QTest::newRow("nothing") << QString() << QStringLiteral("不明") << QString();
    }

    void addressNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, displayName);
        QFETCH(QString, userName);
        QCOMPARE(Utility::addressDisplayName(address), displayName);
        QCOMPARE(Utility::addressUserName(address), userName);
    }

    void katakanaToHiragana_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Katakana from ァ (U+30A1) to ヶ (U+30F6) move down by 0x60 into hiragana, so U+30A1
        // becomes U+3041 ぁ; Latin text is untouched.
        QTest::newRow("word") << QStringLiteral("ヤマダ Taro") << QStringLiteral("やまだ Taro");
        QTest::newRow("range start ァ") << QStringLiteral("ァ") << QStringLiteral("ぁ");
        QTest::newRow("range end ヶ") << QStringLiteral("ヶ") << QStringLiteral("ゖ");
        // Code points just outside that range, ゠ (U+30A0) and ヷ (U+30F7), stay as they are, and so
        // does the prolonged mark ー.
        QTest::newRow("before range ゠") << QStringLiteral("゠") << QStringLiteral("゠");
        QTest::newRow("after range ヷ") << QStringLiteral("ヷ") << QStringLiteral("ヷ");
        QTest::newRow("prolonged mark") << QStringLiteral("ラーメン") << QStringLiteral("らーめん");
    }

    void katakanaToHiragana()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Utility::katakanaToHiragana(text), expected);
    }

    void startsWithAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Only a first character from U+0020 to U+007E counts: space and tilde are the two ends,
        // U+001F and DEL fall outside, and empty text is false.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("space") << QStringLiteral(" a") << true;
        QTest::newRow("tilde") << QStringLiteral("~") << true;
        QTest::newRow("letter") << QStringLiteral("Abe") << true;
        QTest::newRow("control") << QStringLiteral("\x1f" "a") << false;
        QTest::newRow("delete") << QStringLiteral("\x7f") << false;
        QTest::newRow("full-width letter") << QStringLiteral("Ａbe") << false;
        QTest::newRow("kanji") << QStringLiteral("山田") << false;
    }

    void startsWithAscii()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(Utility::startsWithAscii(text), expected);
    }

    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<Rects>("screens");
        QTest::addColumn<QRect>("expected");

        // A window is moved into a screen it overlaps so x stays in [left, right − width] and y in
        // [top + 30, bottom − height − 30]: 900 on a 1080-high screen with height 300 gives 1080 −
        // 300 − 30 = 750.
        const Rects one{QRect(0, 0, 1920, 1080)};
        QTest::newRow("inside") << QRect(100, 100, 400, 300) << one << QRect(100, 100, 400, 300);
        QTest::newRow("left clamp") << QRect(-50, 100, 400, 300) << one << QRect(0, 100, 400, 300);
        QTest::newRow("right clamp") << QRect(1700, 100, 400, 300) << one << QRect(1520, 100, 400, 300);
        QTest::newRow("top margin") << QRect(100, 10, 400, 300) << one << QRect(100, 30, 400, 300);
        QTest::newRow("top at margin") << QRect(100, 30, 400, 300) << one << QRect(100, 30, 400, 300);
        QTest::newRow("bottom margin") << QRect(100, 900, 400, 300) << one << QRect(100, 750, 400, 300);
        QTest::newRow("bottom at margin") << QRect(100, 750, 400, 300) << one << QRect(100, 750, 400, 300);
        // Both axes are clamped in one call: (−100, −100) becomes (0, 30).
        QTest::newRow("left and top") << QRect(-100, -100, 400, 300) << one << QRect(0, 30, 400, 300);
        // A window that touches no screen is returned unchanged.
        QTest::newRow("off every screen") << QRect(3000, 3000, 400, 300) << one << QRect(3000, 3000, 400, 300);

        const Rects sideBySide{QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        // The second screen spans x 1920 to 4480, so the right clamp gives 4480 − 400 = 4080, and
        // its bottom gives 1440 − 300 − 30 = 1110.
        QTest::newRow("second screen right") << QRect(4300, 100, 400, 300) << sideBySide
                                             << QRect(4080, 100, 400, 300);
        QTest::newRow("second screen bottom") << QRect(2000, 1300, 400, 300) << sideBySide
                                              << QRect(2000, 1110, 400, 300);
        // In both spanning rows the window lands on the first listed screen it overlaps, even
        // where more of it lies on the other screen.
        QTest::newRow("spanning both") << QRect(1800, 100, 400, 300) << sideBySide << QRect(1520, 100, 400, 300);

        const Rects stacked{QRect(0, 0, 1920, 1080), QRect(0, -1080, 1920, 1080)};
        QTest::newRow("upper screen top") << QRect(100, -1070, 400, 300) << stacked << QRect(100, -1050, 400, 300);
        QTest::newRow("spanning stacked") << QRect(100, -100, 400, 300) << stacked << QRect(100, 30, 400, 300);
    }

    void keepOnScreen()
    {
        QFETCH(QRect, window);
        QFETCH(Rects, screens);
        QFETCH(QRect, expected);
        QCOMPARE(Utility::keepOnScreen(window, screens), expected);
    }

    void keepWidgetOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QWidget window;
        // Placed 40 px left of and above the primary screen; the widget overload must move it to
        // the left edge with the 30 px top margin.
        window.setGeometry(screen.left() - 40, screen.top() - 40, 200, 100);
        Utility::keepOnScreen(&window);
        QCOMPARE(window.geometry(), QRect(screen.left(), screen.top() + 30, 200, 100));
    }

    void screenContaining_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("first") << QPoint(10, 10) << QRect(0, 0, 1920, 1080);
        // QRect::contains treats x = 1920 as outside the first screen, whose right() is 1919, so
        // this point falls on the second.
        QTest::newRow("second") << QPoint(1920, 500) << QRect(1920, 0, 2560, 1440);
        // A point on no screen returns the fallback rectangle passed in as the third argument.
        QTest::newRow("none: fallback") << QPoint(100, 1200) << QRect(1, 2, 3, 4);
    }

    void screenContaining()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, expected);
        const Rects screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
        QCOMPARE(Utility::screenContaining(point, screens, QRect(1, 2, 3, 4)), expected);
    }

    void machineId()
    {
        const QString id = Utility::machineId();
        // The id is 32 lower-case hex digits, and a second call in the same process returns the
        // same value.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(Utility::machineId(), id);
    }

    void shownPartyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // U+5C71 is 山. At most 64 characters are shown; longer text becomes 63 characters plus the
        // ellipsis U+2026, still 64 in all.
        const QString kanji64 = QString(64, QChar(0x5C71));
        QTest::newRow("short") << QStringLiteral("山田 太郎") << QStringLiteral("山田 太郎");
        QTest::newRow("exactly the limit") << kanji64 << kanji64;
        QTest::newRow("one more is cut") << kanji64 + QStringLiteral("田") << QString(63, QChar(0x5C71)) + QChar(0x2026);
        QTest::newRow("thousands of characters") << QString(4000, QLatin1Char('a')) << QString(63, QLatin1Char('a')) + QChar(0x2026);
        // A character outside the BMP across the cut stays whole (no lone surrogate).
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9E");
        // With 62 'a' the pair sits at positions 62 and 63, so cutting at 63 would split it; the
        // whole pair is dropped, giving 62 'a' plus the ellipsis.
        QTest::newRow("surrogate pair at the cut")
            << QString(62, QLatin1Char('a')) + emoji + QStringLiteral("bbb") << QString(62, QLatin1Char('a')) + QChar(0x2026);
    }
    void shownPartyText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Utility::shownPartyText(text), shown);
    }
};

// QTEST_MAIN creates a full application object here, which QGuiApplication::primaryScreen and the
// QWidget test need.
QTEST_MAIN(TestUtility)
#include "tst_utility.moc"

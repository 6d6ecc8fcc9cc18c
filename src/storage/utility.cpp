#include "storage/utility.h"

#include "base/logger.h"

#include <QAudioDevice>
#include <QCryptographicHash>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>

namespace {

const QString kWithheld = QStringLiteral("非通知設定");
const QString kUnknown = QStringLiteral("不明");
const QString kCookieFailed = QStringLiteral("[parseCookieAndCombine] failed");
constexpr int kScreenMargin = 30;

struct SipAddressParts {
    QString displayName;
    QString userName;
};

// Splits a SIP name-addr or addr-spec given as text. The display name is a quoted string (with
// backslash escapes) or the bare text in front of "<"; the user part is what lies between
// "sip:"/"sips:" and "@", without a password and percent-decoded.
SipAddressParts parseSipAddress(const QString &address)
{
    SipAddressParts parts;
    QString rest = address.trimmed();

    if (rest.startsWith(QLatin1Char('"'))) {
        QString name;
        qsizetype i = 1;
        for (; i < rest.size() && rest.at(i) != QLatin1Char('"'); ++i) {
            if (rest.at(i) == QLatin1Char('\\') && i + 1 < rest.size())
                ++i;
            name.append(rest.at(i));
        }
        parts.displayName = name;
        rest = rest.mid(i + 1);
    }

    QString uri = rest;
    const qsizetype open = rest.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        if (parts.displayName.isEmpty())
            parts.displayName = rest.left(open).trimmed();
        const qsizetype close = rest.indexOf(QLatin1Char('>'), open);
        uri = rest.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    uri = uri.trimmed();

    qsizetype schemeEnd = -1;
    if (uri.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        schemeEnd = 4;
    else if (uri.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive))
        schemeEnd = 5;
    if (schemeEnd < 0)
        return parts;
    const qsizetype at = uri.indexOf(QLatin1Char('@'), schemeEnd);
    if (at < 0)
        return parts;
    QString user = uri.mid(schemeEnd, at - schemeEnd);
    const qsizetype password = user.indexOf(QLatin1Char(':'));
    if (password >= 0)
        user.truncate(password);
    parts.userName = QUrl::fromPercentEncoding(user.toUtf8());
    return parts;
}

bool isAnonymous(const QString &text)
{
    return text.contains(QLatin1String("anonymous"), Qt::CaseInsensitive);
}

QString beforeFirstBracket(const QString &description)
{
    const qsizetype bracket = description.indexOf(QLatin1Char('('));
    return bracket < 0 ? description : description.left(bracket);
}

} // namespace

QString Utility::parseCookieAndCombine(QNetworkReply *reply)
{
    if (!reply)
        return parseCookieAndCombine(QString());
    return parseCookieAndCombine(QString::fromUtf8(reply->rawHeader("Set-Cookie")));
}

QString Utility::parseCookieAndCombine(const QString &setCookie)
{
    qDebug().noquote() << "Set-Cookie: " << setCookie;

    // Each cookie needs its own ";" on its own line: a ";" found only on a later line would join two
    // lines into one cookie.
    const qsizetype lineBreak = setCookie.indexOf(QLatin1Char('\n'));
    const QString firstLine = lineBreak < 0 ? setCookie : setCookie.left(lineBreak);
    const qsizetype firstEnd = firstLine.indexOf(QLatin1Char(';'));
    if (firstEnd < 0) {
        writeLog(kCookieFailed, 1);
        return {};
    }
    const QString first = firstLine.left(firstEnd);
    qDebug().noquote() << "Token 1 :" << first;
    QString cookies = first + QLatin1Char(';');

    // A single cookie: it alone makes the header.
    if (lineBreak < 0)
        return cookies;

    const QString rest = setCookie.mid(lineBreak + 1);
    const qsizetype secondEnd = rest.indexOf(QLatin1Char(';'));
    if (secondEnd < 0) {
        writeLog(kCookieFailed, 1);
        return {};
    }
    const QString second = rest.left(secondEnd);
    qDebug().noquote() << "Token 2 :" << second;
    cookies += second + QLatin1Char(';');
    qDebug().noquote() << "Tokens :" << cookies;
    return cookies;
}

QString Utility::errorMessageText(const QString &message)
{
    static const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("Invalid Data"), QStringLiteral("無効なデータ")},
        {QStringLiteral("Internal Error"), QStringLiteral("内部エラー")},
        {QStringLiteral("Forbidden Account"), QStringLiteral("アカウントが停止されています。または、管理者ではないです")},
        {QStringLiteral("Incorrect Email or Password"), QStringLiteral("パスワードまたはメールアドレスが正しくありません")},
        {QStringLiteral("login failed"), QStringLiteral("サインインエラー")},
    };
    for (const auto &entry : texts) {
        if (entry.first == message)
            return entry.second;
    }
    return message;
}

QString Utility::base64UrlDecode(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    bytes.replace('-', '+').replace('_', '/');
    while (bytes.size() % 4 != 0)
        bytes.append('=');
    return QString::fromUtf8(QByteArray::fromBase64(bytes));
}

QString Utility::lettersToDigits(const QString &text)
{
    // E.161 keypad digit of each letter A..Z.
    static const char kKeypad[] = "22233344455566677778889999";
    QString digits;
    for (const QChar c : text.toUpper()) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digits.append(c);
        else if (u >= u'A' && u <= u'Z')
            digits.append(QLatin1Char(kKeypad[u - u'A']));
    }
    return digits;
}

QString Utility::addressUserName(const QString &address)
{
    return shownNumber(parseSipAddress(address).userName);
}

QString Utility::addressDisplayName(const QString &address)
{
    const SipAddressParts parts = parseSipAddress(address);
    return displayText(parts.displayName, parts.userName);
}

QString Utility::shownNumber(const QString &userName)
{
    return isAnonymous(userName) ? kWithheld : userName;
}

QString Utility::displayText(const QString &displayName, const QString &userName)
{
    if (!displayName.isEmpty())
        return isAnonymous(displayName) ? kWithheld : displayName;
    if (!userName.isEmpty())
        return userName;
    return kUnknown;
}

QString Utility::shownPartyText(const QString &text)
{
    if (text.size() <= kShownPartyChars)
        return text;
    // Cut between characters, never inside a surrogate pair.
    int cut = kShownPartyChars - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString Utility::machineId()
{
    // QSysInfo reads /etc/machine-id (or the D-Bus copy) on Linux and MachineGuid on Windows.
    QString source = QSysInfo::machineHostName() + QString::fromLatin1(QSysInfo::machineUniqueId().trimmed());
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const QString mac = iface.hardwareAddress();
        if (!mac.isEmpty())
            source += mac;
    }
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex());
}

QRect Utility::screenUnderCursor()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    QList<QRect> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(screen->geometry());
    return screenContaining(QCursor::pos(), screens, primary->geometry());
}

QRect Utility::screenContaining(const QPoint &point, const QList<QRect> &screens, const QRect &fallback)
{
    for (const QRect &screen : screens) {
        if (screen.contains(point))
            return screen;
    }
    return fallback;
}

QString Utility::defaultInputDeviceName()
{
    return beforeFirstBracket(QMediaDevices::defaultAudioInput().description());
}

QString Utility::defaultOutputDeviceName()
{
    return beforeFirstBracket(QMediaDevices::defaultAudioOutput().description());
}

bool Utility::startsWithAscii(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t first = text.front().unicode();
    return first >= 0x20 && first <= 0x7e;
}

QString Utility::katakanaToHiragana(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.unicode() >= 0x30a1 && c.unicode() <= 0x30f6)
            c = QChar(static_cast<char16_t>(c.unicode() - 0x60));
    }
    return result;
}

void Utility::keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    QList<QRect> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(screen->geometry());
    const QRect moved = keepOnScreen(window->geometry(), screens);
    if (moved != window->geometry())
        window->setGeometry(moved);
}

QRect Utility::keepOnScreen(const QRect &window, const QList<QRect> &screens)
{
    // Each overlapping screen is applied in turn to the already moved window, so a window that
    // straddles two screens ends up inside the first one.
    QRect r = window;
    for (const QRect &screen : screens) {
        if (!screen.intersects(r))
            continue;
        int x = r.x();
        int y = r.y();
        if (x < screen.left())
            x = screen.left();
        else if (x + r.width() > screen.left() + screen.width())
            x = screen.left() + screen.width() - r.width();
        if (y < screen.top() + kScreenMargin)
            y = screen.top() + kScreenMargin;
        else if (y + r.height() > screen.top() + screen.height() - kScreenMargin)
            y = screen.top() + screen.height() - r.height() - kScreenMargin;
        r.moveTo(x, y);
    }
    return r;
}

QString Utility::durationToMinutes(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = number.match(text);
    const qint64 n = match.hasMatch() ? match.captured().toLongLong() : 0;
    qint64 minutes = 0;
    if (text.contains(QStringLiteral("分")))
        minutes = n;
    else if (text.contains(QStringLiteral("時間")))
        minutes = n * 60;
    else if (text.contains(QStringLiteral("日")))
        minutes = n * 1440;
    return QString::number(minutes);
}

#pragma once

#include <QString>

// The log lines of the account-server client, in one place. Each begins with the operation's name
// in square brackets.
namespace ServiceLog {
inline QString notSignedIn(const QString &op) { return QStringLiteral("[%1] account not loggin, return").arg(op); }
inline QString networkError(const QString &op, const QString &error) { return QStringLiteral("[%1] Error:%2").arg(op, error); }
inline QString success(const QString &op, bool ok) { return QStringLiteral("[%1] success:%2").arg(op).arg(ok ? 1 : 0); }
inline QString retMessage(const QString &op, const QString &message) { return QStringLiteral("[%1] ret_message :%2").arg(op, message); }
inline QString cookieExpired(const QString &op) { return QStringLiteral("[%1] the cookie is expired").arg(op); }
inline QString alreadyInitial(const QString &op) { return QStringLiteral("[%1] already initial").arg(op); }
inline QString staleRepeat(const QString &op)
{
    return QStringLiteral("[%1] repeat dropped: a newer load replaced its list").arg(op);
}
inline QString staleAnswer(const QString &op)
{
    return QStringLiteral("[%1] answer dropped: a newer load replaced its list").arg(op);
}
// The repeat after a silent re-login was refused too: the stored sign-in no longer works.
inline QString expiredAfterRelogin(const QString &op)
{
    return QStringLiteral("[%1] still Unauthenticated after the re-login, signed out").arg(op);
}
// A next_page_url that leaves the account server: neither cookie nor credential goes there.
inline QString foreignNextPage(const QString &op, const QString &url)
{
    return QStringLiteral("[%1] next_page_url refused, not on the account server: %2").arg(op, url);
}
inline QString loginStart(const QString &op) { return QStringLiteral("[%1]").arg(op); }
inline QString loginReplyError(const QString &op, const QString &error) { return QStringLiteral("[%1] reply error : :%2").arg(op, error); }
inline QString loginFailed(const QString &op, const QString &message) { return QStringLiteral("[%1] failed :%2").arg(op, message); }
inline QString versionFailed(const QString &error) { return QStringLiteral("[checkVersion] failed : %1").arg(error); }
inline QString versionInfo(const QString &info, const QString &information, const QString &link)
{
    return QStringLiteral("[versionInfo] %1: '%2', %3").arg(info, information, link);
}
inline QString directoryPageEmpty(int page, int have, int total)
{
    return QStringLiteral("[getAddressContactList] page %1 has no entries, %2 of %3 received; load ends")
        .arg(page).arg(have).arg(total);
}
inline QString directoryPageRepeated(int page)
{
    return QStringLiteral("[getAddressContactList] page %1 failed; asked for once more").arg(page);
}
inline QString ssoProviderNotSupported(const QString &provider)
{
    return QStringLiteral("[registerSSOAccount] Provider not support :%1").arg(provider);
}
inline QString ssoFailed(const QString &message) { return QStringLiteral("[handle_registerSSOAccount_Failed] %1").arg(message); }
inline QString appleSignin() { return QStringLiteral("[SettingData] onAppleSignin"); }
inline QString appleBrowser() { return QStringLiteral("[SettingData] authorizeWithBrowser"); }
inline QString appleGrant() { return QStringLiteral("[SettingData] oAuth2->grant"); }
inline QString appleRefresh() { return QStringLiteral("[SettingData] handleAppleRefreshToken"); }
inline QString appleCode(const QString &code) { return QStringLiteral("[SettingData] handleAppleSignin : ") + code; }
inline QString appleTokenError(const QString &error)
{
    return QStringLiteral("[SettingData] handleAppleSignin : Token request error: ") + error;
}
inline QString appleCancel() { return QStringLiteral("[SettingData] handleAppleSigninCancel"); }
// A sign-on start replaced the flow of an earlier one.
inline QString ssoFlowReplaced() { return QStringLiteral("[releaseOAuthFlow] the earlier sign-in flow ends"); }
inline QString ssoCancelled() { return QStringLiteral("[cancelSignin] the sign-in was cancelled; the listener is closed"); }
inline QString ssoTimedOut(const QString &provider)
{
    return QStringLiteral("[onSigninTimeout] %1 sign-in not completed in time; the listener is closed").arg(provider);
}
} // namespace ServiceLog

// Texts the user sees when a sign-on step fails (in "ログインに失敗しました : " + text).
namespace SsoTexts {
inline QString providerNotSupported() { return QStringLiteral("Provider not support"); }
inline QString timeout() { return QStringLiteral("応答がありません（タイムアウト）"); }
inline QString portInUse(quint16 port)
{
    return QStringLiteral("ポート %1 が他のプログラムに使用されているため、サインインを開始できません").arg(port);
}
inline QString profileUnreadable() { return QStringLiteral("プロフィールを読み取れません"); }
inline QString signinTimedOut() { return QStringLiteral("ブラウザでのサインインが時間内に完了しませんでした"); }
} // namespace SsoTexts

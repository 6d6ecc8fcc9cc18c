#pragma once

#include "api/callhistoryentry.h"
#include "api/directoryentry.h"
#include "storage/settingsstore.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class DirectoryPages;
class MainViewHost;
class QNetworkAccessManager;
class QNetworkReply;
class QOAuth2AuthorizationCodeFlow;
class QTimer;
class QUrl;
struct SsoProvider;

// The settings store and the account-server client in one object, owned by the main window.
// The storage side is SettingsStore; this class adds the requests to the account server under
// "https://<ai_server_addr>/api/mobile/": sign-in, the directory, the call history, the outbound
// numbers, the online status and the version check; and single sign-on with Google, Microsoft and
// Apple (OAuth 2.0 authorization-code flows, their silent renewal, the provider requests).
//
// Threads: lives on the GUI thread. Every operation returns at once; replies, the timers of the
// expired-login repair and all signals run on the GUI thread. The storage getters stay callable
// from other threads (SettingsStore).
//
// Single sign-on: at most one flow (oauthFlow) exists; every start replaces it. The flow owns its
// local listener and the network access of its provider requests, so replacing it ends whatever the
// previous start still waited for: a reply of an earlier start can never act on a later one.
// The listener (127.0.0.1:3344) exists only while an interactive Google or Microsoft sign-in waits
// for the browser: it closes when the browser has come back, and the flow ends (listener and all) when
// the sign-in succeeds, fails, is cancelled or times out. Silent renewals never listen, so a second
// user's program holding the port on the same machine cannot make them fail.
class SettingData : public SettingsStore {
    Q_OBJECT
public:
    enum LoadState { NotLoaded = 0, Loading = 1, Loaded = 2, LoadFailed = 3 };
    Q_ENUM(LoadState)

    using ReplyCallback = std::function<void(QNetworkReply *reply)>;

    // Delays of the request frame. Tests shorten them; the program keeps the defaults.
    struct Timing {
        int requestTimeoutMs = 30000; // transfer timeout of every request
        int reloginDelayMs = 200;     // "Unauthenticated": silent re-login after this
        int retryDelayMs = 2000;      // "Unauthenticated": the same request again after this
        // An interactive Google or Microsoft sign-in whose browser never comes back ends after this,
        // and its listener with it.
        int signinTimeoutMs = 5 * 60 * 1000;
    };

    explicit SettingData(const QString &databaseFile, MainViewHost *host = nullptr, QObject *parent = nullptr);
    ~SettingData() override;

    void setMainViewHost(MainViewHost *host) { m_host = host; }
    void setTiming(const Timing &timing) { m_timing = timing; }
    Timing timing() const { return m_timing; }

    // Request frame. Sends method (POST, GET, PUT, DELETE; anything else goes out as PATCH) to url
    // with the fixed headers, origin as the Origin header and cookie as the Cookie header when it
    // is not empty. callback runs once with the finished reply, which is released afterwards.
    void httpServiceAPI(const QString &url, const QString &origin, const QString &body, const QString &method,
                        const QString &cookie, ReplyCallback callback);
    // The reply's body as a JSON object; an empty object when it is not valid JSON or not an object.
    static QJsonObject parseJsonObject(QNetworkReply *reply);
    static QJsonObject parseJsonObject(const QByteArray &text);
    static QByteArray replyBody(QNetworkReply *reply);
    // What went wrong with a reply, for the log and the login screen: the network error, or that the
    // answer was cut off for being larger than kMaxAnswerBytes.
    static QString replyError(QNetworkReply *reply);
    // The reply failed in transfer: a network error, or cut off for its size (which may come after
    // the last bytes arrived, when the abort no longer sets an error).
    static bool replyFailed(QNetworkReply *reply);
    // Largest answer body read (1 MiB). A page of the directory or the history is a few KiB; a larger
    // answer is aborted as it arrives and handled as a network failure, so that a broken or hostile
    // server cannot fill the memory.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    // Whether url is on the configured account server (https, same host and port as ai_server_addr):
    // only there do the cookie and the service credential go.
    bool isAccountServerUrl(const QString &url) const;
    // Whether an answer reports success: `success` is the JSON value true, or (unless booleanOnly) the
    // text "true".
    static bool answerSucceeded(const QJsonObject &answer, bool booleanOnly = false);

    // Sign-in with the stored e-mail and password. silent: the re-login after an expired cookie
    // (no result signal on success, signed out when the server refuses).
    void registerAccount(bool silent);
    // Silent re-login with the stored sign-in method; nothing when signed out.
    void autoLogin();
    // Whether a silent re-login runs; cleared first when ai_account_login is "false".
    bool isLoginInProgress();

    // Single sign-on: interactive while signed out (browser or the sign-in web screen), a silent
    // renewal from the stored refresh token while signed in. They end with signal_login_result
    // (interactive, or a refused renewal) or a fresh cookie (renewal), or signal_login_cancel.
    void onGoogleSignin();
    void onMicrosoftSignin();
    void onAppleSignin();
    // From the sign-in web screen: the code read from the account server's callback page; the user
    // closed the screen.
    void handleAppleSignin(const QString &code);
    void handleAppleSigninCancel();
    // Sends the provider's token to the account server. provider: "Apple", "Google", "Microsoft".
    void registerSSOAccount(const QString &provider, bool silent);
    // A failed sign-on step: logged, reported; a silent renewal signs the user out.
    void handle_registerSSOAccount_Failed(const QString &message, const QString &provider, bool silent);
    // Ends the current flow at once (listener closed, waiting provider requests dropped, the flow
    // object deleted). Not from inside one of the flow's own callbacks: those end it with endOAuthFlow.
    void releaseOAuthFlow();
    // The user gave up an interactive single sign-on (the login screen's キャンセル): the flow ends and
    // its listener closes; no result follows, and a browser that comes back later finds no listener.
    void cancelSignin();
    QOAuth2AuthorizationCodeFlow *currentOAuthFlow() const { return oauthFlow; }

    // The local port of the Google and Microsoft redirect (http://127.0.0.1:3344/,
    // http://localhost:3344/).
    static constexpr quint16 kRedirectPort = 3344;

    // The company directory, every page from `page` on (Directory passes 1). Every call starts a load;
    // a load under way is superseded and its answers are dropped. The first page's total tells the
    // pages that follow, which are asked for together over a few kept-alive connections
    // (DirectoryPages); a page that fails is asked for once more before the load fails. Ends with
    // signal_get_address_result.
    void getAddressContactList(int page);
    // Drops the answers of the directory load under way (sign-in, sign-out): no result follows.
    void cancelAddressContactList();
    // One page of the call history: url empty for the first page (only when the history is not
    // loaded), else the next_page_url reported.
    void getHistoryDataList(const QString &url);
    // The first page afresh, whatever the history's state (a visit to the tab, 再試行, the reload
    // link). A load under way is superseded: its answers, a next page's included, are dropped, so two
    // overlapping loads never fill the list twice.
    void reloadHistoryDataList();
    // The outbound numbers, stored as ai_outline_phone_number_* in the accounts.
    void getOutlinePhoneNumber();

    void getOnLineStatus();
    void setOnLineStatus(const QString &name, const QString &duration);
    void clearOnLineStatus();
    // Asks the account server whether this version may run; reports through MainViewHost.
    void checkVersion();

    // The history pages loaded so far and their state, read by the history screen after
    // signal_get_history_result. Only the requests above change them.
    const CallHistoryEntryList &historyDataList() const { return m_historyDataList; }
    LoadState historyLoadState() const { return m_historyLoadState; }

Q_SIGNALS:
    // Keys type ("Manual", "Apple", "Google", "Microsoft"), success ("true"/"false"), message.
    void signal_login_result(QMap<QString, QString> userInfo);
    void signal_login_cancel();
    // The end of a directory load: every entry it received, in server order, and its outcome (Loaded,
    // LoadFailed with the pages received before the failure, NotLoaded when signed out). Once per
    // load; a superseded or cancelled load never reports.
    void signal_get_address_result(const DirectoryEntryList &entries, SettingData::LoadState outcome);
    // The next page's URL; empty when there is none or the load failed.
    void signal_get_history_result(QString next_page_url);
    void signal_getOutlinePhoneNumber_result();
    void signal_onlinestatus_update();

private:
    // What an operation does with the outcome of the common reply handling.
    struct ReplyActions {
        std::function<void(const QJsonObject &data)> success;
        std::function<void()> failure; // failure answer or network failure
        std::function<void()> repeat;  // the same operation with the same arguments
        bool booleanSuccessOnly = false;
    };

    QString serviceUrl(const QString &path) const;
    // Sends a request of a signed-in operation (with ai_cookie) and runs the common reply handling.
    void sendServiceRequest(const QString &operation, const QString &method, const QString &url,
                            const QString &body, ReplyActions actions);
    // repeated: the request is the repeat after a silent re-login, whose own "Unauthenticated" ends
    // the repair (signed out) instead of starting another.
    void handleServiceReply(const QString &operation, QNetworkReply *reply, const ReplyActions &actions,
                            bool repeated);
    // The signed-in guard: false (and logged) when ai_account_login is not "true".
    bool passesSignedInGuard(const QString &operation);
    void repairExpiredLogin(const QString &operation, const std::function<void()> &repeat);
    void sendRepeat(const std::function<void()> &repeat);
    // "Unauthenticated" again after the re-login: the stored sign-in no longer works.
    void endExpiredLogin(const QString &operation, const ReplyActions &actions);

    // Login reply handling, shared by every sign-in method; type is the result's `type`.
    void handleLoginReply(const QString &operation, const QString &type, QNetworkReply *reply, bool silent);
    void storeLoginAnswer(QNetworkReply *reply, const QJsonObject &data);
    void finishLoginFailure(const QString &operation, const QString &type, const QString &message, bool silent);
    // A silent re-login failed for good: signed out, the main window shows the login screen.
    void signOutAfterFailedRenewal();
    void emitLoginResult(const QString &type, bool success, const QString &message);
    // Single sign-on steps (settingdata_sso.cpp, settingdata_ssoflows.cpp).
    QOAuth2AuthorizationCodeFlow *startOAuthFlow(const SsoProvider &provider, const QString &secret);
    bool listenForRedirect(const QString &provider);
    // Renewals: the flow's token answers are read without a listener.
    void useReplyWithoutListener();
    // Ends the current flow from inside one of its callbacks: the listener closes and the provider
    // requests are dropped now, the objects go when control is back in the event loop.
    void endOAuthFlow();
    // Detaches the current flow from this object (no signal of it, its listener or its requests
    // reaches this object again) and closes its listener; returns it for deletion.
    QOAuth2AuthorizationCodeFlow *detachOAuthFlow();
    void onSigninTimeout();
    void sendProviderRequest(const QUrl &url, const QByteArray &form, const QString &bearer,
                             const std::function<void(QNetworkReply *reply)> &done);
    static QString providerErrorText(QNetworkReply *reply);
    // A provider request that failed in transfer: reported as a failed step (true), else false.
    bool providerStepFailed(QNetworkReply *reply, const QString &provider, bool silent);
    bool signedIn() const;
    void requestGoogleProfile();
    void handleGoogleProfile(QNetworkReply *reply);
    void handleMicrosoftCode(const QString &code);
    void handleMicrosoftRefreshToken();
    void requestMicrosoftProfile(const QString &token);
    void handleAppleRefreshToken();

    void requestDirectoryPage(int page, int load);
    // Sends the pages the load under way asks for now (load: its number).
    void sendDirectoryPages(int load);
    // Hands the entries of the load under way over with its outcome; the load ends.
    void finishDirectoryLoad(LoadState outcome);
    void requestHistoryPage(const QString &url, int load);
    void startHistoryLoad();
    void storeOnlineStatus(const QString &name, const QString &startAt, const QString &endAt);

    QNetworkAccessManager *m_network;
    MainViewHost *m_host;
    Timing m_timing;
    bool loginInProgress = false;
    QOAuth2AuthorizationCodeFlow *oauthFlow = nullptr;
    // Runs while an interactive Google or Microsoft sign-in waits; m_signinProvider names it.
    QTimer *m_signinTimer;
    QString m_signinProvider;
    QString m_appleRedirectUri;
    // Set while the repeat after a silent re-login sends its request (repairExpiredLogin).
    bool m_sendingRepeat = false;
    // The directory load under way (null when none is): its number (a load's answers count only while
    // it is the current one) and its pages, handed over with the result.
    int m_directoryLoadNumber = 0;
    std::unique_ptr<DirectoryPages> m_directoryLoad;
    CallHistoryEntryList m_historyDataList;
    LoadState m_historyLoadState = NotLoaded;
    // Numbers the first-page loads of the history: an answer or a repeat counts only while its load
    // is the current one.
    int m_historyLoadNumber = 0;
};

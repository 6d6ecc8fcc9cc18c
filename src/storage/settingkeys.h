#pragma once

#include <QString>

// The catalogue of settings keys. Category 1 (accounts) unless the comment says otherwise. All values
// are text: booleans "true"/"false", numbers in decimal, absent keys read as the empty text.
namespace SettingKeys {
// Account server and sign-in
inline const QString serverAddr = QStringLiteral("ai_server_addr");
inline const QString accountLogin = QStringLiteral("ai_account_login");
inline const QString signinType = QStringLiteral("ai_signin_type");
inline const QString accountEmail = QStringLiteral("ai_account_email");
inline const QString accountPassword = QStringLiteral("ai_account_password");
inline const QString cookie = QStringLiteral("ai_cookie");
inline const QString accessToken = QStringLiteral("ai_accesstoken");
inline const QString refreshToken = QStringLiteral("ai_refreshtoken");
inline const QString idToken = QStringLiteral("ai_id_token");
inline const QString appleClientSecret = QStringLiteral("appleClientSecret");
inline const QString accountId = QStringLiteral("ai_account_id");
inline const QString accountName = QStringLiteral("ai_account_name");
// SIP account from the login answer
inline const QString sipAccountName = QStringLiteral("ai_sip_account_name");
inline const QString sipAccountPw = QStringLiteral("ai_sip_account_pw");
inline const QString sipServerAddr = QStringLiteral("ai_sip_server_addr");
inline const QString sipPortNumber = QStringLiteral("ai_sip_port_number");
// Single sign-on user names
inline const QString googleUserName = QStringLiteral("ai_google_user_name");
inline const QString microsoftUserName = QStringLiteral("ai_microsoft_user_name");
inline const QString appleUserName = QStringLiteral("ai_apple_user_name");
// Online status
inline const QString statusName = QStringLiteral("ai_status_name");
inline const QString statusStartTime = QStringLiteral("ai_status_start_time");
inline const QString statusEndTime = QStringLiteral("ai_status_end_time");
// Outbound (caller ID) numbers: count N, then key/value for 0 .. N-1
inline const QString outlinePhoneNumberCount = QStringLiteral("ai_outline_phone_number_count");
inline QString outlinePhoneNumberKey(int i) { return QStringLiteral("ai_outline_phone_number_%1_key").arg(i); }
inline QString outlinePhoneNumberValue(int i) { return QStringLiteral("ai_outline_phone_number_%1_value").arg(i); }
inline const QString lastUsedOutlinePhoneNumber = QStringLiteral("last_used_ai_outline_phone_number");
// Program state
inline const QString appVersion = QStringLiteral("ai_app_version");
inline const QString termsAlert = QStringLiteral("Terms_Alert");
// The user's server list
inline const QString serverArrayCount = QStringLiteral("server_array_count");
inline QString serverNameArray(int i) { return QStringLiteral("server_name_array_%1").arg(i); }
inline QString serverAddressArray(int i) { return QStringLiteral("server_address_array_%1").arg(i); }
// User-defined status names and durations
inline const QString selfDefineNameArrayCount = QStringLiteral("self_define_name_array_count");
inline QString selfDefineNameArray(int i) { return QStringLiteral("self_define_name_array_%1").arg(i); }
inline const QString selfDefineTimeArrayCount = QStringLiteral("self_define_time_array_count");
inline QString selfDefineTimeArray(int i) { return QStringLiteral("self_define_time_array_%1").arg(i); }

// Category 3 (devices): the user's choice ("prefer_", empty = follow the system default) and the
// device in use, by name.
inline const QString preferCapture = QStringLiteral("prefer_capture");
inline const QString capture = QStringLiteral("capture");
inline const QString preferPlayback = QStringLiteral("prefer_playback");
inline const QString playback = QStringLiteral("playback");
inline const QString preferRingback = QStringLiteral("prefer_ringback");
inline const QString ringback = QStringLiteral("ringback");
inline const QString captureGain = QStringLiteral("captureGain");

// Category 4 (others)
inline const QString debugModel = QStringLiteral("debugModel"); // "1" on, "0" off
} // namespace SettingKeys

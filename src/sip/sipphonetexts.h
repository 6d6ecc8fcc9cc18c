#pragma once

#include <QByteArray>
#include <QString>

#include "sip/destinationaddress.h"

// Every fixed text of the SIP engine in one place: log lines, status texts of the call-update event,
// caller placeholders, the program's identity towards the SIP server and its sound files.
namespace SipPhoneTexts {
// Identity
inline const QString appVersion = QStringLiteral("1.1.8");
inline const QString userAgentName = QStringLiteral("RedavUV - Windows");
inline const QString identifierPrefix = QStringLiteral("Identifier:");

// Caller placeholders
inline const QString unknownCaller = QStringLiteral("不明");
inline const QString withheldNumber = QStringLiteral("非通知設定");
inline const QString monitorCaller = QStringLiteral("MONITOR");

// Sounds, relative to the program directory
inline const QString ringSound = QStringLiteral("./share/sounds/ring.wav");
inline const QString ringbackSound = QStringLiteral("./share/sounds/ringback.wav");
inline const QString holdSound = QStringLiteral("./share/sounds/hold.wav");
inline const QString hangupSound = QStringLiteral("./share/sounds/hangup.wav");
inline const QString failedSound = QStringLiteral("./share/sounds/failed.wav");

// Core configuration and log files
inline const QString configFile = QStringLiteral("linphonerc");
inline const QString coreLogFile = QStringLiteral("core.log");
constexpr long long coreLogMaxBytes = 31457280; // 30 MiB

// Log lines: lifecycle
inline const QString logNew = QStringLiteral("[SipPhone] new SipPhone()");
inline const QString logStart = QStringLiteral("[SipPhone]  g_SipPhone->start()");
inline const QString logBeforeSetCoreLog = QStringLiteral("before set core log");
inline const QString logAppVersion = QStringLiteral("Windows desktop app version:");
inline const QString logBeforeCoreNew = QStringLiteral("before core new");
inline const QString logSetPermissionsFailed = QStringLiteral("setPermissions to linphonerc failed");
inline const QString logCopyFailed = QStringLiteral("copy %1 to %2 failed");
inline const QString logConfigPath = QStringLiteral("config_path : %1");
inline const QString logAfterCoreNew = QStringLiteral("after core new");
inline const QString logBeforeGetDevices = QStringLiteral("before get devices");
inline const QString logCompleteGetDevices = QStringLiteral("complete get devices");
inline const QString logCompleteSetMicGain = QStringLiteral("complete set mic gain db");
inline const QString logRun = QStringLiteral("[SipPhone]  run");
inline const QString logRunEnd = QStringLiteral("SipPhone::run end");
inline const QString logRunAbleEnded = QStringLiteral("phoneRunAble = -1");
inline const QString logDestructor = QStringLiteral("~SipPhone");
inline const QString logDestructorEnd = QStringLiteral("~SipPhone end");
inline const QString logRegistrationState = QStringLiteral("[registration_state_changed] %1");

// Log lines: staying reachable
// %1: the addresses and routes gone, %2: those added.
inline const QString logNetworkChanged = QStringLiteral("[SipPhone] network changed: gone [%1] added [%2]; registering again");
inline const QString logGoingToSleep = QStringLiteral("[SipPhone] the system goes to sleep; the registration is kept");
inline const QString logWokeUp = QStringLiteral("[SipPhone] the system woke up; registering again");
inline const QString logClockJump = QStringLiteral("[SipPhone] the clocks show %1 s of suspension; registering again");
inline const QString logReconnect = QStringLiteral("[SipPhone] network reset: transports renewed, registering with the current address");
// %1: the call's state. The call is not ended by the program: the core sends a re-INVITE from the
// current address once registered again, or ends it itself when no media has come for its time-out.
inline const QString logCallKept = QStringLiteral("[SipPhone] call in progress kept through the network change (%1); it is repaired once registered again");
// %1: the core's reason, %2: seconds until the next attempt.
inline const QString logRegistrationRetry = QStringLiteral("[SipPhone] registration failed (%1); next attempt in %2 s");
inline const QString logRegistrationAttempt = QStringLiteral("[SipPhone] registering again (attempt %1)");

// Log lines: call states
inline const QString logStatePrefix = QStringLiteral("[SipPhone] sip_call_state_changed: ");
inline const QString logIncomingReceived = logStatePrefix + QStringLiteral("LinphoneCallIncomingReceived");
inline const QString logOutgoingInit = logStatePrefix + QStringLiteral("LinphoneCallOutgoingInit");
inline const QString logStreamsRunning = logStatePrefix + QStringLiteral("LinphoneCallStreamsRunning");
inline const QString logPaused = logStatePrefix + QStringLiteral("LinphoneCallPaused");
inline const QString logPausedByRemote = logStatePrefix + QStringLiteral("LinphoneCallPausedByRemote");
inline const QString logEnd = logStatePrefix + QStringLiteral("LinphoneCallEnd");
inline const QString logReleased = logStatePrefix + QStringLiteral("LinphoneCallReleased");
inline const QString logBusyDecline = QStringLiteral("busy decline call");
inline const QString logIncomingCallId = QStringLiteral("[SipPhone] IncomingReceived callId: %1");
inline const QString logCallerNumber = QStringLiteral("callerNumber %1");
inline const QString logNotMatchCall = QStringLiteral("[CallManager] not match call");
inline const QString logCurrentCallEnd = QStringLiteral("[SipPhone] current call end");
inline const QString logCallerLeftDuringTransfer = QStringLiteral("[SipPhone] 保留転送中に発信元から切断");
inline const QString callerJsonError = QStringLiteral("[OnCallView::viewWillAppear] JSON parsing error: %1");
// A caller header that parses but is not what the PBX sends: what was left out of the call's record.
inline const QString callerNotObject = QStringLiteral("[SipPhone] caller header is no JSON object, ignored");
inline const QString callerMemberNotText = QStringLiteral("[SipPhone] caller header member %1 is no text, ignored");

// Log lines: served requests
inline const QString logHangup = QStringLiteral("[SipPhone]hangup");
inline const QString logTerminateTransferCall = QStringLiteral("[SipPhone] linphone_call_terminate transferCall");
inline const QString logDeclineCurrentCall = QStringLiteral("[SipPhone] linphone_call_decline currentCall");
inline const QString logTerminateCurrentCall = QStringLiteral("[SipPhone] linphone_call_terminate currentCall");
inline const QString logBlindTransfer = QStringLiteral("[SipPhone] ブランド転送 -> linphone_call_terminate currentCall");
// The caller stays on the line: the REFER could not be sent (%1: the call's state).
inline const QString logBlindTransferNotSent =
    QStringLiteral("[SipPhone] ブランド転送 failed: REFER not sent (call state %1), the call stays");
inline const QString logTransferState = QStringLiteral("[SipPhone] transfer state %1");
inline const QString logBlindTransferNotRunning =
    QStringLiteral("[SipPhone] ブランド転送 skipped: the call is neither running nor held (call state %1)");

// Placing calls: custom headers sent and address headers set by the screens
inline const QByteArray uniqueIdHeader = QByteArrayLiteral("x-unique-id");
inline const QByteArray aiPhoneNumberHeader = QByteArrayLiteral("AiPhoneNumber");
inline const QString calloutNumberHeader = DestinationAddress::calloutNumberHeader();
inline const QString organizationHeader = DestinationAddress::organizationHeader();
inline const QString appUniqueIdPrefix = QStringLiteral("app"); // "x-unique-id" prefix without an account name
inline const QString uniqueIdTimeFormat = QStringLiteral("yyyyMMddHHmmsszzz");
inline const QString logInvite = QStringLiteral("[CallManager] Invite %1");
inline const QString logInvitePlaced = QStringLiteral("[SipPhone] inviteAddressWithParams");
inline const QString logConsultation = QStringLiteral("[CallManager] transfer %1");

// Audio devices
inline const QString logInitSoundDevices =
    QStringLiteral("[SipPhone] init_sound_devices cur_playback_name:%1 cur_ringer_name:%2 cur_capture_name:%3");
} // namespace SipPhoneTexts

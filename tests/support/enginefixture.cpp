#include "waituntil.h"
#include "enginefixture.h"

#include "kamailioserver.h"
#include "wavfixture.h"

#include "base/logger.h"
#include "storage/settingkeys.h"
#include "storage/settingsstore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <linphone/core.h>

namespace {
// Loopback only; calls from the same far end (sipp uses one From for every call) are not silently
// refused; no media port clashes between tests running side by side.
const char *kLinphonerc = "[sip]\n"
                          "bind_address=127.0.0.1\n"
                          "guess_hostname=0\n"
                          "reject_duplicated_calls=0\n"
                          "[rtp]\n"
                          "audio_rtp_port=-1\n"
                          "video_rtp_port=-1\n"
                          "text_rtp_port=-1\n"
                          "[video]\n"
                          "capture=0\n"
                          "display=0\n";
} // namespace

QByteArray EngineFixture::loopbackLinphonerc()
{
    return kLinphonerc;
}

EngineFixture::EngineFixture()
{
    QDir().mkpath(dataDir() + QStringLiteral("/logs"));
    QDir().mkpath(programDir());
    QFile rc(dataDir() + QStringLiteral("/linphonerc"));
    if (rc.open(QIODevice::WriteOnly))
        rc.write(loopbackLinphonerc());
    rc.close();
    WavFixture::writeFile(dataDir() + QStringLiteral("/play.wav"),
                          WavFixture::wavFile(WavFixture::sineTone(8000, 440, 2000), 8000));

    m_logger = std::make_unique<Logger>(dataDir() + QStringLiteral("/logs"));
    Logger::setDefault(m_logger.get());
    m_settings = std::make_unique<SettingsStore>(dataDir() + QStringLiteral("/sftpdata"));
    m_sounds = std::make_unique<RecordingSoundSink>();
}

EngineFixture::~EngineFixture()
{
    stopEngine();
    Logger::setDefault(nullptr);
}

void EngineFixture::signIn(const QString &host, quint16 port, const QString &user, const QString &password,
                           const QString &accountName)
{
    SettingsMap accounts;
    accounts.insert(SettingKeys::accountLogin, QStringLiteral("true"));
    accounts.insert(SettingKeys::sipServerAddr, host);
    accounts.insert(SettingKeys::sipPortNumber, QString::number(port));
    accounts.insert(SettingKeys::sipAccountName, user);
    accounts.insert(SettingKeys::sipAccountPw, password);
    accounts.insert(SettingKeys::accountName, accountName);
    m_settings->save_accounts(accounts);
}

void EngineFixture::signIn(const KamailioServer &server, const QString &user, const QString &password,
                           const QString &accountName)
{
    signIn(server.host(), server.port(), user, password, accountName);
}

void EngineFixture::signOut()
{
    m_settings->save_accounts({{SettingKeys::accountLogin, QStringLiteral("false")}});
}

bool EngineFixture::startEngine()
{
    SipPhoneOptions options;
    options.programDir = programDir();
    options.dataDir = dataDir();
    options.playFile = dataDir() + QStringLiteral("/play.wav");
    options.idleWaitMs = m_idleWaitMs;
    options.incomingTimeoutS = m_incomingTimeoutS;
    m_phone = std::make_unique<SipPhone>(m_settings.get(), options);
    m_phone->setCallSoundSink(m_sounds.get());

    connect(m_phone.get(), &SipPhone::signal_registration_state, this,
            [this](int state, const QString &userId) { m_registrations.append({state, userId}); });
    connect(m_phone.get(), &SipPhone::signal_call_incoming, this, [this] { ++m_incoming; });
    connect(m_phone.get(), &SipPhone::signal_callEvent, this, [this](const CallEvent &event) { m_events.append(event); });
    // Direct: runs on the engine thread at the moment of emission.
    SipPhone *phone = m_phone.get();
    connect(m_phone.get(), &SipPhone::signal_callEvent, m_phone.get(),
            [this, phone](const CallEvent &) {
                QMutexLocker lock(&m_runAbleMutex);
                m_runAbleAtEvents.append(phone->phoneRunAble());
            },
            Qt::DirectConnection);

    m_phone->start();
    return waitFor([this] { return m_phone->snapshot().sipPort > 0 || m_phone->phoneRunAble() == -1; })
        && m_phone->phoneRunAble() == 1;
}

void EngineFixture::stopEngine()
{
    if (!m_phone)
        return;
    m_phone->stopPhone();
    while (!m_phone->wait(10))
        QCoreApplication::processEvents();
    m_phone.reset();
}

void EngineFixture::forgetEvents()
{
    m_events.clear();
    m_events.squeeze();
    QMutexLocker locker(&m_runAbleMutex);
    m_runAbleAtEvents.clear();
    m_runAbleAtEvents.squeeze();
}

bool EngineFixture::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return waitUntil(condition, timeoutMs);
}

int EngineFixture::waitForEvent(int state, int timeoutMs, int from)
{
    int found = -1;
    waitFor(
        [&] {
            for (int i = from; i < m_events.size(); ++i) {
                const CallEvent &event = m_events.at(i);
                if (event.kind == CallEvent::Kind::State && event.state == state) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool EngineFixture::waitForRegistration(int state, int timeoutMs, int from)
{
    return waitFor(
        [&] {
            for (int i = from; i < m_registrations.size(); ++i) {
                if (m_registrations.at(i).first == state)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

QList<int> EngineFixture::runAbleAtEvents() const
{
    QMutexLocker lock(&m_runAbleMutex);
    return m_runAbleAtEvents;
}

QString EngineFixture::logText() const
{
    QFile file(m_logger->filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

qint64 EngineFixture::rtpPacketsReceived()
{
    SipPhone *phone = m_phone.get();
    return phone->runOnEngine([phone]() -> qint64 {
        LinphoneCall *call = linphone_core_get_current_call(phone->core());
        if (!call)
            return -1;
        LinphoneCallStats *stats = linphone_call_get_audio_stats(call);
        if (!stats)
            return 0;
        const rtp_stats_t *rtp = linphone_call_stats_get_rtp_stats(stats);
        const qint64 packets = rtp ? qint64(rtp->packet_recv) : 0;
        linphone_call_stats_unref(stats);
        return packets;
    });
}

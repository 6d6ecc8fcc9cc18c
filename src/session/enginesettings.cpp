#include "session/enginesettings.h"

#include "sip/sipphone.h"

EngineSettings::EngineSettings(SipPhone *phone, QObject *parent) : QObject(parent), m_phone(phone)
{
}

QFuture<QMap<QString, QStringList>> EngineSettings::audioDevices()
{
    if (!m_phone)
        return QtFuture::makeReadyFuture(QMap<QString, QStringList>());
    return m_phone->getAudioDevices();
}

void EngineSettings::applySoundDevices()
{
    if (m_phone)
        m_phone->init_sound_devices();
}

void EngineSettings::applyCoreLog()
{
    if (m_phone)
        m_phone->setCoreLog(false);
}

QFuture<QString> EngineSettings::sipLibraryVersion()
{
    if (!m_phone)
        return QtFuture::makeReadyFuture(QString());
    if (!m_sipLibraryVersion.isEmpty())
        return QtFuture::makeReadyFuture(m_sipLibraryVersion);
    return m_phone->runOnEngineAsync([] { return QString::fromLatin1(linphone_core_get_version()); })
        .then(this, [this](const QString &version) {
            m_sipLibraryVersion = version; // on the GUI thread, where every reader is
            return version;
        });
}

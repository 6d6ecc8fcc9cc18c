#include "waituntil.h"
#include "callscreenbed.h"

#include "enginefixture.h"
#include "freeport.h"
#include "standinserver.h"
#include "wavfixture.h"

#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "base/apppaths.h"
#include "base/logger.h"
#include "platform/themesource.h"
#include "sip/sipphone.h"
#include "storage/settingkeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

CallScreenBed::CallScreenBed()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString dataDir = m_dir.filePath(QStringLiteral("data"));
    AppPaths::initWithDataDir(dataDir);
    QDir().mkpath(AppPaths::logDir());
    QFile rc(dataDir + QStringLiteral("/linphonerc"));
    if (rc.open(QIODevice::WriteOnly))
        rc.write(EngineFixture::loopbackLinphonerc());
    rc.close();
    const QString playFile = dataDir + QStringLiteral("/play.wav");
    WavFixture::writeFile(playFile, WavFixture::wavFile(WavFixture::sineTone(8000, 440, 2000), 8000));

    m_logger = std::make_unique<Logger>(AppPaths::logDir());
    Logger::setDefault(m_logger.get());
    SipPhoneOptions options;
    options.programDir = m_dir.filePath(QStringLiteral("program"));
    options.dataDir = dataDir;
    options.playFile = playFile;
    MainWindow::setEngineOptions(options);
    m_kamailio.addUser(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
}

CallScreenBed::~CallScreenBed()
{
    m_window.reset();
    Logger::setDefault(nullptr);
}

bool CallScreenBed::start(const QString &serverAddr)
{
    if (!m_kamailio.start())
        return false;
    m_window = std::make_unique<MainWindow>(m_logger.get());
    const QString server =
        serverAddr.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(FreePort::take()) : serverAddr;
    setAccounts({{SettingKeys::serverAddr, server},
                 {SettingKeys::termsAlert, QStringLiteral("true")},
                 {SettingKeys::appVersion, QString::fromLatin1(MainWindow::kVersion)}});
    return true;
}

bool CallScreenBed::signInAt(StandinServer &standin)
{
    setAccounts({{SettingKeys::serverAddr, standin.address()},
                 {SettingKeys::accountEmail, QStringLiteral("demo@vantuai.example")},
                 {SettingKeys::accountPassword, QStringLiteral("password")},
                 {SettingKeys::signinType, QStringLiteral("Manual")}});
    QSignalSpy result(settings(), &SettingData::signal_login_result);
    settings()->registerAccount(false);
    if (!result.wait(15000))
        return false;
    const auto answer = result.at(0).at(0).value<QMap<QString, QString>>();
    if (answer.value(QStringLiteral("success")) != QLatin1String("true"))
        return false;
    setAccounts({{SettingKeys::accountLogin, QStringLiteral("true")}});
    return true;
}

bool CallScreenBed::registerSip(int expected, const QString &password)
{
    setAccounts({{SettingKeys::accountLogin, QStringLiteral("true")},
                 {SettingKeys::accountName, QString::fromUtf8(kAccountName)},
                 {SettingKeys::sipAccountName, QString::fromLatin1(kUser)},
                 {SettingKeys::sipAccountPw, password},
                 {SettingKeys::sipServerAddr, m_kamailio.host()},
                 {SettingKeys::sipPortNumber, QString::number(m_kamailio.port())}});
    // The engine emits on its own thread. A QSignalSpy would append there (direct connection) while
    // this thread reads its list; the receiver here makes the connection queued, so the states are
    // stored on this (GUI) thread only.
    QObject receiver;
    bool reached = false;
    QObject::connect(g_SipPhone, &SipPhone::signal_registration_state, &receiver,
                     [&reached, expected](int state) { reached = reached || state == expected; });
    g_SipPhone->requestReRegister();
    return waitFor([&reached] { return reached; }, 15000);
}

SettingData *CallScreenBed::settings() const
{
    return m_window ? m_window->settingData() : nullptr;
}

PopupWindow *CallScreenBed::popup() const
{
    return m_window ? m_window->popupWindow() : nullptr;
}

void CallScreenBed::setAccounts(const SettingsMap &values)
{
    SettingsMap accounts = settings()->getAccounts();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        accounts.insert(it.key(), it.value());
    settings()->save_accounts(accounts);
}

void CallScreenBed::setOutboundNumbers(const QStringList &numbers, const QStringList &scenarios, const QString &lastUsed)
{
    SettingsMap values{{SettingKeys::outlinePhoneNumberCount, QString::number(numbers.size())},
                       {SettingKeys::lastUsedOutlinePhoneNumber, lastUsed}};
    for (int i = 0; i < numbers.size(); ++i) {
        values.insert(SettingKeys::outlinePhoneNumberKey(i), numbers.at(i));
        values.insert(SettingKeys::outlinePhoneNumberValue(i), scenarios.value(i));
    }
    setAccounts(values);
}

bool CallScreenBed::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return waitUntil(condition, timeoutMs);
}

void CallScreenBed::spin(int ms)
{
    waitFor([] { return false; }, ms);
}

QString CallScreenBed::logText() const
{
    QFile file(m_logger->filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<CallScreenBed> CallScreenBed::signedIn(StandinServer &standin, QString *error)
{
    if (!standin.startTrusted(error))
        return nullptr;
    ThemeSource::setOverride(false);
    auto bed = std::make_unique<CallScreenBed>();
    if (!bed->start(standin.address()) || !bed->signInAt(standin)) {
        *error = QStringLiteral("the main window did not start or sign in");
        return nullptr;
    }
    bed->window()->updateMainView();
    return bed;
}

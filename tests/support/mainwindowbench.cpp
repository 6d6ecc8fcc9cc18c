#include "mainwindowbench.h"

#include "enginefixture.h"

#include "api/extraca.h"
#include "api/settingdata.h"
#include "app/mainwindow.h"
#include "base/apppaths.h"
#include "base/logger.h"
#include "platform/themesource.h"
#include "quickitems.h"
#include "sip/sipphone.h"
#include "views/main/loginview.h"
#include "storage/settingkeys.h"

#include <QDir>
#include <QQuickItem>
#include <QFile>
#include <QProcess>
#include <QTest>

MainWindowBench::MainWindowBench() = default;

MainWindowBench::~MainWindowBench()
{
    closeWindow();
    Logger::setDefault(nullptr);
}

QString MainWindowBench::dataDir() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

QString MainWindowBench::logDir() const
{
    return dataDir() + QStringLiteral("/logs");
}

bool MainWindowBench::startServices(QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The program runs from its own directory.
    if (!QDir().mkpath(m_dir.filePath(QStringLiteral("program"))) || !QDir::setCurrent(m_dir.filePath(QStringLiteral("program"))))
        return fail(QStringLiteral("no program directory"));
    AppPaths::initWithDataDir(dataDir());
    QDir().mkpath(logDir());
    QFile rc(dataDir() + QStringLiteral("/linphonerc"));
    if (!rc.open(QIODevice::WriteOnly) || rc.write(EngineFixture::loopbackLinphonerc()) < 0)
        return fail(QStringLiteral("cannot write linphonerc"));
    rc.close();
    m_logger = std::make_unique<Logger>(logDir());
    Logger::setDefault(m_logger.get());

    QProcess accounts;
    accounts.start(QStringLiteral("python3"),
                   {QStringLiteral(VANTUAI_SOURCE_DIR "/tools/standin/standin.py"), QStringLiteral("--print-sip-accounts")});
    if (!accounts.waitForFinished(20000) || accounts.exitCode() != 0)
        return fail(QStringLiteral("standin.py --print-sip-accounts failed"));
    const QStringList lines = QString::fromUtf8(accounts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2)
            m_kamailio.addUser(parts.at(0), parts.at(1));
    }
    if (lines.isEmpty())
        return fail(QStringLiteral("the stand-in has no SIP accounts"));
    if (!m_kamailio.start())
        return fail(QStringLiteral("kamailio: ") + m_kamailio.describe());
    m_standin.setSipServer(m_kamailio.host(), m_kamailio.port());
    QString why;
    if (!m_standin.start(&why))
        return fail(QStringLiteral("stand-in: ") + why);
    if (!ExtraCa::addToDefaultConfiguration(m_standin.caFile(), &why))
        return fail(QStringLiteral("stand-in CA: ") + why);
    return true;
}

bool MainWindowBench::startAtSignIn(QString *error)
{
    ThemeSource::setOverride(false);
    if (!startServices(error))
        return false;
    openWindow({{SettingKeys::termsAlert, QStringLiteral("true")}});
    return true;
}

MainWindow *MainWindowBench::openWindow(const SettingsMap &accounts)
{
    closeWindow();
    {
        SettingsStore store(AppPaths::dataFile(QStringLiteral("sftpdata")));
        SettingsMap seeded = store.getAccounts();
        seeded[SettingKeys::serverAddr] = m_standin.address();
        seeded[SettingKeys::appVersion] = QString::fromLatin1(MainWindow::kVersion);
        for (auto it = accounts.begin(); it != accounts.end(); ++it)
            seeded[it.key()] = it.value();
        store.save_accounts(seeded);
    }
    m_registrations.clear();
    m_window = std::make_unique<MainWindow>(m_logger.get());
    // Queued to this (GUI) thread: the list is only touched here.
    connect(g_SipPhone, &SipPhone::signal_registration_state, this,
            [this](int state, const QString &) { m_registrations.append(state); });
    m_window->show();
    return m_window.get();
}

void MainWindowBench::closeWindow()
{
    m_window.reset();
}

QString MainWindowBench::logText() const
{
    QFile file(logDir() + QStringLiteral("/logger"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool MainWindowBench::waitForRegistration(int state, int from, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_registrations.indexOf(state, from) >= 0; }, timeoutMs);
}

QString MainWindowBench::account(const QString &key) const
{
    return m_window ? m_window->settingData()->getAccounts().value(key) : QString();
}

void MainWindowBench::setAccount(const QString &key, const QString &value)
{
    SettingsMap accounts = m_window->settingData()->getAccounts();
    accounts[key] = value;
    m_window->settingData()->save_accounts(accounts);
}

bool MainWindowBench::signInThroughTheLoginScreen()
{
    auto *login = qobject_cast<LoginView *>(m_window->currentScreen());
    if (!login)
        return false;
    QuickItems::find(login, QStringLiteral("emailText"))->setProperty("text", QStringLiteral("demo@vantuai.example"));
    QuickItems::find(login, QStringLiteral("pwText"))->setProperty("text", QStringLiteral("password"));
    if (!QuickItems::click(login, QStringLiteral("loginButton")))
        return false;
    return QTest::qWaitFor([this] { return m_window->screenName() == QLatin1String("MainFram"); }, 15000);
}

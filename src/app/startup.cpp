#include "app/startup.h"

#include "api/extraca.h"
#include "app/client.h"
#include "app/linkcommand.h"
#include "app/mainwindow.h"
#include "app/myapplication.h"
#include "app/server.h"
#include "app/translations.h"
#include "base/apppaths.h"
#include "base/instancenames.h"
#include "base/logger.h"
#include "platform/autostart.h"
#include "platform/registryvalues.h"
#include "platform/terminationsignals.h"
#include "views/common/screenrendering.h"

#include <QDebug>
#include <QDir>
#include <QSharedMemory>

namespace {
// The running instance answers on its socket. No answer means the marker is left over from an
// instance that crashed: detaching from it lets the system remove it, and this start carries on.
// Delivered: the instance has the links (it answered "OK"), or there were none and the connection
// alone brought its window forward. NotDelivered: connected, but the links were not taken.
enum class Handover { Delivered, NotDelivered, StaleMarker };

Handover handOver(const QStringList &links)
{
    Client client;
    if (!client.connectToServer(InstanceNames::serverName()))
        return Handover::StaleMarker;
    if (links.isEmpty())
        return Handover::Delivered;
    const QString message = links.join(QLatin1Char('&'));
    writeLog(QStringLiteral("[main] client send message:") + message);
    if (client.send(message))
        return Handover::Delivered;
    writeLog(QStringLiteral("[main] the running instance did not take the message"));
    return Handover::NotDelivered;
}

// Options ("noCheck", "--background", "--extra-ca=<file>", anything starting with "--") are this
// start's own; every other argument is a link, handed over or kept for after the sign-in.
bool isOption(const QString &argument)
{
    return argument == QLatin1String("noCheck") || argument.startsWith(QLatin1String("--"));
}
} // namespace

int Startup::run(int argc, char *argv[])
{
    QSharedMemory marker(InstanceNames::markerKey());

    // How the screens and the web pages are drawn; the pages themselves, and the web engine, are
    // loaded with the first detail page or web sign-in.
    ScreenRendering::prepareProcess();
    MyApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantuai"));

    QDir::setCurrent(QCoreApplication::applicationDirPath());
    AppPaths::init(QDir::currentPath());

    auto logger = std::make_unique<Logger>(AppPaths::logDir());
    Logger::setDefault(logger.get());
    writeLog(QStringLiteral("[main]curdir:") + QDir::currentPath());
    writeLog(QStringLiteral("[main]argc: %1").arg(argc));
    if (AppPaths::usesPerUserLocation())
        writeLog(QStringLiteral("[main]data directory: ") + AppPaths::dataDir());
    Translations::install();

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    ExtraCa::install(AppPaths::dataDir(), arguments);
    QStringList links;
    for (const QString &argument : arguments) {
        if (!isOption(argument))
            links.append(argument);
    }

    if (!arguments.contains(QStringLiteral("noCheck"))) {
        if (marker.attach(QSharedMemory::ReadWrite)) {
            marker.detach();
            writeLog(QStringLiteral("[main] Application already running"));
            // xdg-open and the desktop read the status: 0 once the running instance has the link.
            switch (handOver(links)) {
            case Handover::Delivered:
                Logger::setDefault(nullptr);
                return 0;
            case Handover::NotDelivered:
                Logger::setDefault(nullptr);
                return 1;
            case Handover::StaleMarker:
                break;
            }
            writeLog(QStringLiteral("[main] no running instance answers; starting"));
        }
        if (!marker.create(1, QSharedMemory::ReadWrite)) {
            writeLog(QStringLiteral("[main] Unable to create shared memory segment."));
            Logger::setDefault(nullptr);
            return 1;
        }
    }

    RegistryValues::setRun(QStringLiteral("1"));

    TerminationSignals termination; // from here on SIGTERM and SIGINT end the program in order
    std::unique_ptr<MainWindow> window;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&window] {
        writeLog(QStringLiteral("[main] termination requested"));
        // The window lets itself be closed now (a close otherwise only hides or minimises it).
        if (window)
            window->endForTermination();
        else
            QApplication::quit();
    });

    window = std::make_unique<MainWindow>(logger.get());
    window->showAtStart(arguments.contains(Autostart::backgroundOption()));
    // A link that started the program (a click on a tel: link with the program closed) is carried out
    // once the user is signed in and registered, as a second start's would be.
    if (!links.isEmpty()) {
        const QString link = links.join(QLatin1Char('&'));
        if (LinkCommand::parse(link, QString()).kind != LinkCommand::None)
            window->keepStartLink(link);
        else
            writeLog(QStringLiteral("[main] start arguments are no link, ignored: ") + link);
    }
    auto server = std::make_unique<Server>(InstanceNames::serverName(), window.get(), window.get());
    app.setMainWindow(window.get());
    writeLog(QStringLiteral("[main] instance socket: ") + InstanceNames::serverName());

    qDebug() << "app.exec";
    const int result = QApplication::exec();
    qDebug() << "app end";

    RegistryValues::setRun(QStringLiteral("0"));
    qDebug() << "application exit";
    if (marker.isAttached())
        marker.detach();
    server.reset();
    window.reset();
    Logger::setDefault(nullptr);
    logger.reset();
    return result;
}

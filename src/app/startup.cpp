#include "app/startup.h"

#include "api/extraca.h"
#include "app/client.h"
#include "app/mainwindow.h"
#include "app/myapplication.h"
#include "app/server.h"
#include "base/apppaths.h"
#include "base/instancenames.h"
#include "base/logger.h"
#include "platform/registryvalues.h"
#include "platform/terminationsignals.h"
#include "views/common/screenrendering.h"

#include <QDebug>
#include <QDir>
#include <QSharedMemory>

namespace {
// The running instance answers on its socket. No answer means the marker is left over from an
// instance that crashed: detaching from it lets the system remove it, and this start carries on.
enum class Handover { Delivered, StaleMarker };

Handover handOver(const QStringList &arguments)
{
    Client client;
    if (!client.connectToServer(InstanceNames::serverName()))
        return Handover::StaleMarker;
    if (!arguments.isEmpty()) {
        const QString message = arguments.join(QLatin1Char('&'));
        writeLog(QStringLiteral("[main] client send message:") + message);
        client.send(message);
    }
    return Handover::Delivered;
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

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    ExtraCa::install(AppPaths::dataDir(), arguments);

    if (!arguments.contains(QStringLiteral("noCheck"))) {
        if (marker.attach(QSharedMemory::ReadWrite)) {
            marker.detach();
            writeLog(QStringLiteral("[main] Application already running"));
            if (handOver(arguments) == Handover::Delivered) {
                Logger::setDefault(nullptr);
                return 1;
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
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [] {
        writeLog(QStringLiteral("[main] termination requested"));
        QApplication::quit();
    });

    auto window = std::make_unique<MainWindow>(logger.get());
    window->show();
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

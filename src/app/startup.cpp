#include "app/startup.h"

#include "app/apppaths.h"
#include "app/logger.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

int Startup::run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantuai"));

    // Every relative path of the program (sounds, SIP core files) is relative to its own directory.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    AppPaths::init(QDir::currentPath());

    Logger logger(AppPaths::logDir());
    Logger::setDefault(&logger);
    writeLog(QStringLiteral("[main]curdir:") + QDir::currentPath());
    writeLog(QStringLiteral("[main]argc: %1").arg(argc));
    if (AppPaths::usesPerUserLocation())
        writeLog(QStringLiteral("[main]data directory: ") + AppPaths::dataDir());

    QLabel window(QStringLiteral("ヴァントゥAI"));
    window.setWindowTitle(QStringLiteral("ヴァントゥAI"));
    window.resize(270, 480);
    window.show();
    const int result = QApplication::exec();

    Logger::setDefault(nullptr);
    return result;
}

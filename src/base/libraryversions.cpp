#include "base/libraryversions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <belle-sip/utils.h>
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <openssl/crypto.h>

namespace {
// The allocator is linked by the program's executables only, and not at all into the sanitizer
// builds: looked up rather than linked, so that every build links this file.
QString jemallocVersion()
{
    using Mallctl = int (*)(const char *, void *, size_t *, void *, size_t);
    auto mallctl = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
    const char *version = nullptr;
    size_t length = sizeof(version);
    if (!mallctl || mallctl("version", &version, &length, nullptr, 0) != 0 || !version)
        return QString();
    // "5.3.0-0-g54eaed1d8b56b1aa528be3bdd1877e59c56fa90c": the release, without the commit.
    return QString::fromLatin1(version).section(QLatin1Char('-'), 0, 0);
}

// Qt's driver loads SQLite as its own dependency: asked through a private in-memory connection.
QString sqliteVersion()
{
    const QString name = QStringLiteral("libraryversions-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString version;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("select sqlite_version()")) && query.next())
                version = query.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}
} // namespace

QString LibraryVersions::loaded(VersionProbe probe)
{
    switch (probe) {
    case VersionProbe::none:
    case VersionProbe::linphone:
        return QString();
    case VersionProbe::qt:
        return QString::fromLatin1(qVersion());
    case VersionProbe::bellesip:
        // A constant of the loaded library; it touches no SIP core, so it need not go to the engine.
        return QString::fromLatin1(belle_sip_version_to_string());
    case VersionProbe::openssl:
        return QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING));
    case VersionProbe::sqlite:
        return sqliteVersion();
    case VersionProbe::jemalloc:
        return jemallocVersion();
    case VersionProbe::glibc:
        return QString::fromLatin1(gnu_get_libc_version());
    }
    return QString();
}

#pragma once

#include <QString>

// How the version of a library the program is built on is read while the program runs (the licence
// page shows it). The names are those of the version field of cmake/open-source-components.txt.
enum class VersionProbe {
    none,     // the library reports no version
    qt,       // Qt's own run-time version
    linphone, // the SIP library: asked of the engine thread (EngineSettings::sipLibraryVersion)
    bellesip,
    openssl,
    sqlite,   // the SQLite library that Qt's SQLite driver loaded
    jemalloc, // the allocator, absent from the sanitizer builds
    glibc,
};

namespace LibraryVersions {

// The loaded library's version text, empty for none, for linphone (see above) and where the library
// is not loaded. GUI thread: the SQLite probe opens a connection of its own.
QString loaded(VersionProbe probe);

} // namespace LibraryVersions

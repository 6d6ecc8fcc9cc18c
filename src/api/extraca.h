#pragma once

#include <QString>
#include <QStringList>

// Extra CA certificates trusted for the account server in addition to the system roots: a company
// CA, or the local stand-in's test CA. Certificate verification itself stays on.
//
// Where they come from (all that apply, in this order, each file once):
//   1. the file "ca.pem" in the data directory, when it exists;
//   2. the command-line option --extra-ca=<file>;
//   3. the environment variable VANTUAI_EXTRA_CA=<file>.
// Files hold one or more PEM certificates. Called by start-up on the GUI thread before the first
// request; the certificates go into the process-wide default TLS configuration, which every later
// request of the program's network access uses.
class ExtraCa {
public:
    static QString environmentVariable() { return QStringLiteral("VANTUAI_EXTRA_CA"); }
    static QString optionPrefix() { return QStringLiteral("--extra-ca="); }

    static QStringList configuredFiles(const QString &dataDir, const QStringList &arguments,
                                       const QString &environmentValue);

    // Adds the certificates of file to the default TLS configuration. A file that cannot be read or
    // holds no certificate adds nothing, returns false and says why in error.
    static bool addToDefaultConfiguration(const QString &file, QString *error = nullptr);

    // configuredFiles() from the real environment, each added and its outcome logged. Returns how
    // many files were added.
    static int install(const QString &dataDir, const QStringList &arguments);
};

/*
 * Reads, writes and removes the user's XDG autostart desktop entry. setEnabled() takes the path
 * from entryPath(), then either removes the file or writes entryText() in one step through
 * QSaveFile. entryText() names the program through programCommand() unless a program is given, and
 * quotes the Exec arguments with execArgument(), which ends in escapeValue(). isEnabled() only
 * scans the lines of an existing file for the two switch-off keys.
 */
#include "platform/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString kEntryName = QStringLiteral("vantuai.desktop");
const QString kCommandName = QStringLiteral("vantuai");

QString configHome()
{
    // XDG Base Directory: a relative XDG_CONFIG_HOME is invalid and ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

// A value of the file's string type: backslash and the line breaks escaped.
QString escapeValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}
} // namespace

QString Autostart::entryPath()
{
    return configHome() + QStringLiteral("/autostart/") + kEntryName;
}

bool Autostart::isEnabled()
{
    QFile file(entryPath());
    // A missing or unreadable file counts as disabled.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        // The lines must match exactly after trimming, so "Hidden = true" with spaces is not
        // recognised.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

bool Autostart::setEnabled(bool on, QString *error, const QString &program)
{
    const QString path = entryPath();
    if (!on) {
        // Removing an entry that does not exist counts as success.
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = QStringLiteral("cannot remove %1").arg(path);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves
    // any previous entry untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(entryText(program.isEmpty() ? programCommand() : program)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString Autostart::programCommand()
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString inPath = QStandardPaths::findExecutable(kCommandName);
    // Both sides are canonical paths with symlinks resolved, so a PATH link that points at this
    // binary still yields the bare command.
    if (!inPath.isEmpty() && QFileInfo(inPath).canonicalFilePath() == self)
        return kCommandName;
    // canonicalFilePath() is empty when the file cannot be resolved, and the raw application path
    // is used then.
    return self.isEmpty() ? QCoreApplication::applicationFilePath() : self;
}

QString Autostart::execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is always quoted, which puts "" in the entry.
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString text = argument;
    if (quote) {
        QString inner;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                inner += QLatin1Char('\\');
            inner += c;
        }
        text = QLatin1Char('"') + inner + QLatin1Char('"');
    }
    // '%' is doubled after the quoting, so "50%" becomes 50%% and is not read as a field code.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The string-value escape runs last, so the backslashes added by quoting are doubled again:
    // the argument a$b becomes "a\\$b".
    return escapeValue(text);
}

QByteArray Autostart::entryText(const QString &program)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.4\n");
    text += QStringLiteral("Name=ヴァントゥAI\n");
    text += QStringLiteral("Comment=Starts the softphone at login without showing its window\n");
    text += QStringLiteral("Comment[ja]=ログイン時にソフトフォンをウィンドウを開かずに起動します\n");
    text += QStringLiteral("Icon=vantuai\n");
    // Not run when the program is gone (the package removed): the entry stays in the user's home.
    text += QStringLiteral("TryExec=") + escapeValue(program) + QLatin1Char('\n');
    // With program /opt/v, Exec becomes "/opt/v --background", since neither argument needs
    // quotes.
    text += QStringLiteral("Exec=") + execArgument(program) + QLatin1Char(' ') + execArgument(backgroundOption()) +
            QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

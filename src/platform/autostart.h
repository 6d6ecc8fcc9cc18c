#pragma once

#include <QByteArray>
#include <QString>

// Start at login (the settings screen's switch ログイン時に起動): an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/vantuai.desktop (~/.config when XDG_CONFIG_HOME is unset, empty or not
// absolute), which the desktop runs when the user logs in. It starts this program with
// kBackgroundOption, so that the main window does not come up (Startup: to the tray, or minimised
// where there is no tray). The entry is the only record of the choice: no entry, no start at login
// (the default). GUI thread.
class Autostart {
public:
    // The command-line option of a start that does not show the main window.
    static QString backgroundOption() { return QStringLiteral("--background"); }

    static QString entryPath();
    // The entry exists and is not switched off by the desktop (Hidden=true, or GNOME's
    // X-GNOME-Autostart-enabled=false, which a desktop's own startup settings write).
    static bool isEnabled();
    // Writes the entry for `program` (the running program's path when empty), or removes it. False,
    // with the reason in error, when the file could not be written or removed.
    static bool setEnabled(bool on, QString *error = nullptr, const QString &program = QString());

    // The entry's text for the program at `program` (an absolute path, or a command name in PATH).
    static QByteArray entryText(const QString &program);
    // The program as the entry names it: the command "vantuai" when that name in PATH is this very
    // program (the installed package), otherwise the program's absolute path.
    static QString programCommand();
    // One argument of an Exec key, quoted as desktop entry files need it (double quotes
    // around an argument with a reserved character, with \ " ` $ escaped inside) and escaped as a
    // string value of the file (\ doubled, % doubled for the field codes).
    static QString execArgument(const QString &argument);
};

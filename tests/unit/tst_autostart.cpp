// The start-at-login entry: where it goes (XDG_CONFIG_HOME honoured), what it says, how the program's
// path is quoted in its Exec key, and that desktop-file-validate accepts it.
#include "platform/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// m_dir lives as long as the test object, so files written in one slot stay there; only the entry
// file is cleared between tests.
class TestAutostart : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // desktop-file-validate's verdict on the file: empty when it reports nothing.
    static QString validate(const QString &file)
    {
        // Merging the channels puts warnings printed on stderr into the returned text, so any
        // message at all fails a comparison with empty.
        QProcess validator;
        validator.setProcessChannelMode(QProcess::MergedChannels);
        validator.start(QStringLiteral("desktop-file-validate"), {file});
        // A validator that never starts also ends up here, and QProcess's error text is returned.
        if (!validator.waitForFinished(20000))
            return QStringLiteral("desktop-file-validate did not run: ") + validator.errorString();
        const QString output = QString::fromUtf8(validator.readAll()).trimmed();
        // A non-zero exit or a crash is reported with its exit code and output.
        if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
            return QStringLiteral("exit %1: %2").arg(validator.exitCode()).arg(output);
        return output;
    }
    static QString read(const QString &file)
    {
        QFile f(file);
        // Returns empty when the file cannot be opened, and the content checks then fail on that.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    // Runs before each test. It points the entry into the temporary config and removes any entry
    // left by an earlier test, so every test starts switched off.
    void init()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        QFile::remove(Autostart::entryPath());
    }

    void entryPathFollowsXdgConfigHome()
    {
        // An absolute XDG_CONFIG_HOME is used as given, with autostart/vantuai.desktop appended.
        QCOMPARE(Autostart::entryPath(), m_dir.filePath(QStringLiteral("config/autostart/vantuai.desktop")));
        // Unset, empty or relative (invalid by the XDG spec): ~/.config.
        const QString fallback = QDir::homePath() + QStringLiteral("/.config/autostart/vantuai.desktop");
        // These changes do not leak into other tests, because init resets the variable before the
        // next one runs.
        qputenv("XDG_CONFIG_HOME", "");
        QCOMPARE(Autostart::entryPath(), fallback);
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(Autostart::entryPath(), fallback);
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(Autostart::entryPath(), fallback);
    }

    void offByDefault()
    {
        QVERIFY(!QFile::exists(Autostart::entryPath()));
        QVERIFY(!Autostart::isEnabled());
    }

    void switchWritesAndRemovesAValidEntry()
    {
        QString error;
        QVERIFY2(Autostart::setEnabled(true, &error), qPrintable(error));
        QVERIFY(QFile::exists(Autostart::entryPath()));
        QVERIFY(Autostart::isEnabled());
        const QString text = read(Autostart::entryPath());
        // This test is not the installed program: the entry names its absolute path.
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        // Exec and TryExec both name this binary's canonical path, and Exec adds --background.
        QVERIFY2(text.contains(QStringLiteral("\nExec=") + self + QStringLiteral(" --background\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nTryExec=") + self + QLatin1Char('\n')), qPrintable(text));
        // The header must open the file exactly, with the Type line directly after it.
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=ヴァントゥAI\n")));
        // desktop-file-validate must print nothing and exit with 0.
        QCOMPARE(validate(Autostart::entryPath()), QString());

        // Off again: the file is gone; switching off twice is no error.
        QVERIFY2(Autostart::setEnabled(false, &error), qPrintable(error));
        QVERIFY(!QFile::exists(Autostart::entryPath()));
        QVERIFY(!Autostart::isEnabled());
        // Switching off when no entry exists still succeeds.
        QVERIFY(Autostart::setEnabled(false, &error));
    }

    void switchedOffByTheDesktop_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("Hidden") << "Hidden=true";
        QTest::newRow("GNOME") << "X-GNOME-Autostart-enabled=false";
    }
    // Edits the entry the way a desktop does when the user disables it. The edit relies on the
    // written entry containing the GNOME enabled line set to true; otherwise the replace changes
    // nothing.
    void switchedOffByTheDesktop()
    {
        QFETCH(QString, line);
        QVERIFY(Autostart::setEnabled(true));
        QString text = read(Autostart::entryPath());
        text.replace(QStringLiteral("X-GNOME-Autostart-enabled=true\n"), line + QLatin1Char('\n'));
        QFile file(Autostart::entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        // Either key marks the entry as off even though the file is still present.
        QVERIFY(!Autostart::isEnabled());
        // Switching on again writes the program's own entry.
        QVERIFY(Autostart::setEnabled(true));
        QVERIFY(Autostart::isEnabled());
    }

    void unwritableConfigIsReported()
    {
        // XDG_CONFIG_HOME is a file: the autostart folder cannot be made.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        QString error;
        // The autostart folder cannot be created under a file, so setEnabled must return false,
        // fill in the error and leave autostart off.
        QVERIFY(!Autostart::setEnabled(true, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!Autostart::isEnabled());
    }

    // The Exec key of program paths that need quoting (desktop entry quoting: quoted
    // argument, then escaped string value), each entry checked by desktop-file-validate.
    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        // A path of ordinary characters stays unquoted, and so does a bare command name.
        QTest::newRow("plain") << "/usr/lib/vantuai/vantuai" << "/usr/lib/vantuai/vantuai --background";
        QTest::newRow("command") << "vantuai" << "vantuai --background";
        // A space forces double quotes around the argument.
        QTest::newRow("space") << "/home/a b/vantuai" << "\"/home/a b/vantuai\" --background";
        // Inside the quotes, $, the double quote and the backslash each get a backslash, and
        // string-value escaping then doubles every backslash, so each of these characters is
        // written with two backslashes in front of it.
        QTest::newRow("dollar and quote") << "/opt/$x/\"v\"" << "\"/opt/\\\\$x/\\\\\"v\\\\\"\" --background";
        // One backslash in the path becomes four in the file: two from quoting, doubled again by
        // string escaping.
        QTest::newRow("backslash") << "/opt/a\\b" << "\"/opt/a\\\\\\\\b\" --background";
        // A percent sign is doubled so it stays literal, and it needs no quotes.
        QTest::newRow("percent") << "/opt/100%/vantuai" << "/opt/100%%/vantuai --background";
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        // entryText builds the file text for any program path without writing it, so the test
        // writes the file itself and the validator can check each variant.
        const QString text = QString::fromUtf8(Autostart::entryText(program));
        QVERIFY2(text.contains(QStringLiteral("\nExec=") + exec + QLatin1Char('\n')), qPrintable(text));
        const QString file = m_dir.filePath(QStringLiteral("quoted.desktop"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        QCOMPARE(validate(file), QString());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"

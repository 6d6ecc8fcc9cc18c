#pragma once

#include <QString>

// Where the program keeps its files. The program directory is the current directory from start-up
// on; sounds are read from "./share/sounds" below it. The data directory ("data", holding the
// settings database, default.ini, linphonerc and logs/) is "data" in the program directory when
// that directory is writable and not an installed copy, else the same layout in the per-user data
// location. An installed copy is marked by the file installedCopyMarker in the program directory
// (written by the install step): even where its owner could write there (root, a user's own prefix)
// it is shared by every user and must not change. Initialised once on the GUI thread at start-up,
// read-only afterwards (any thread).
class AppPaths {
public:
    // Chooses the data directory below programDir (or the per-user location), creates it and its
    // logs/ directory readable by the user only, and remembers the choice.
    static void init(const QString &programDir);
    // Name of the file that marks an installed copy's program directory.
    static constexpr const char *installedCopyMarker = "installed-copy";
    // The choice itself: "data" below programDir when usable, else "vantuai/data" below perUserBase.
    static QString chooseDataDir(const QString &programDir, bool programDirWritable, const QString &perUserBase);
    // For tests: use exactly this directory as the data directory.
    static void initWithDataDir(const QString &dataDir);

    static QString dataDir();  // absolute, without trailing slash
    static QString logDir();   // dataDir() + "/logs"
    static QString dataFile(const QString &name); // dataDir() + "/" + name
    static bool usesPerUserLocation();

private:
    static void makePrivateDir(const QString &path);
};

#pragma once

class CallSession;
class Directory;
class EngineSettings;
class MainScreenHost;
class PageLinkTarget;
class QSettings;
class SettingData;

// What the main window hands to each of its screens when it makes them: the settings store and
// account-server client, the configuration file, the session objects and the window itself (through
// the small interfaces a screen may use). Plain pointers to objects of the main window, which
// outlive every screen. GUI thread.
struct MainScreenContext {
    SettingData *settings = nullptr;
    QSettings *config = nullptr;
    CallSession *calls = nullptr;
    EngineSettings *engine = nullptr;
    Directory *directory = nullptr;
    MainScreenHost *host = nullptr;
    PageLinkTarget *pageLinks = nullptr;
};

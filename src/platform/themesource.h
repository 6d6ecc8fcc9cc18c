#pragma once

#include <optional>

// Whether the system asks applications for a dark appearance. On Windows: "AppsUseLightTheme" under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize is 0. On Linux: the
// freedesktop appearance setting "color-scheme" read from the settings portal over D-Bus is 1
// (prefer dark); light when there is no session bus or no portal.
//
// Polled by the main window once a second on the GUI thread, so the D-Bus call has a short timeout.
// Tests and screenshots choose the answer with setOverride() or the environment variable
// VANTUAI_THEME=dark|light.
class ThemeSource {
public:
    static bool isSystemDarkMode();
    static void setOverride(std::optional<bool> dark);

private:
    static bool readSystemSetting();
};

#pragma once

#include <optional>

// Whether the system asks applications for a dark appearance. On Windows: "AppsUseLightTheme" under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize is 0. On Linux: the
// freedesktop appearance setting "color-scheme" of the settings portal (D-Bus) is 1 (prefer dark);
// light when there is no session bus or no portal.
//
// GUI thread. The main window asks once a second and every document load asks too, so the answer is
// a cached value: the portal is read once, on the first question, and the cache then follows the
// portal's SettingChanged signal (no D-Bus round trip per question). Tests and screenshots choose the
// answer with setOverride() or the environment variable VANTUAI_THEME=dark|light.
class ThemeSource {
public:
    static bool isSystemDarkMode();
    static void setOverride(std::optional<bool> dark);

private:
    static bool systemSetting();
};

/*
 * Builds the window-state accessor from the program's Settings, each field a closure over the same
 * object.
 */
#include "gui/desktop/window_state_settings.h"

#include "core/config/settings.h"
#include "core/config/settings_table.h"

WindowStateSettings WindowStateSettingsFrom(Settings& s) {
    // Each closure captures s by reference and reads the value when called, so later changes are
    // seen and s must outlive the returned struct.
    auto flag = [&s](BoolKey key) { return [&s, key] { return s.Bool(key); }; };
    auto number = [&s](IntKey key) { return [&s, key] { return static_cast<int>(s.Int(key)); }; };
    return WindowStateSettings{
        number(kTrayIconMode),
        flag(kHideFromTaskbar),
        number(kInactiveMemoryUse),
        flag(kKeepOnTop),
        flag(kOnTopEvenDocked),
        flag(kFirstMinimize),
        [&s] { s.SetBool(kFirstMinimize, true); },
        flag(kAutoHideAlerts),
        number(kAutoHideAlertSeconds),
        flag(kAllowDocking),
        number(kDockMode),
        flag(kFullSizeDock),
        number(kLastPlace),
        [&s](int place) { s.SetInt(kLastPlace, place); },
        number(kDockWidth),
        number(kDockHeight),
    };
}

#include "gui/desktop/window_state_settings.h"

#include "core/config/settings.h"

WindowStateSettings WindowStateSettingsFrom(Settings& s) {
    auto flag = [&s](const char* control) { return [&s, control] { return s.Bool(control); }; };
    auto number = [&s](const char* control) {
        return [&s, control] { return static_cast<int>(s.Int(control)); };
    };
    return WindowStateSettings{
        number("ComboBoxWhenShowTrayIcon"),
        flag("CheckBoxHideFromTaskbar"),
        number("ComboBoxInactiveMemUse"),
        flag("CheckBoxKeepOnTop"),
        flag("CheckBoxOnTopEvenDocked"),
        flag("CheckBoxFirstMinimize"),
        [&s] { s.SetBool("CheckBoxFirstMinimize", true); },
        flag("CheckBoxAutoHideAlerts"),
        number("NumberAutoHideAlertTime"),
        flag("CheckBoxAllowDocking"),
        number("ComboBox_DockMode"),
        flag("CheckBox_FullSizeDock"),
        number("LastPlace"),
        [&s](int place) { s.SetInt("LastPlace", place); },
        number("DockWidth"),
        number("DockHeight"),
    };
}

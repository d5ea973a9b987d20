#include "core/config/settings_table.h"

#include <array>

namespace {

using K = SettingKind;
constexpr SettingSection kOpt = SettingSection::OptionsForm;
constexpr SettingSection kMain = SettingSection::MainForm;

// The defaults are the values the options dialog starts with, used until a settings file says
// otherwise. Float* of 0 width or height mean "no floating rectangle stored yet".
constexpr std::array kTable = {
    // Options (section "OptionsForm.rsPropSaver"), in the options dialog's order.
    SettingEntry{"CheckBoxStartMinimized.Checked", "CheckBoxStartMinimized", K::Bool, kOpt,
                 "False"},
    SettingEntry{"CheckBoxStartWindows.Checked", "CheckBoxStartWindows", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxFirstMinimize.Checked", "CheckBoxFirstMinimize", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxFirstUse.Checked", "CheckBoxFirstUse", K::Bool, kOpt, "False"},
    SettingEntry{"EditLastVersion.Text", "EditLastVersion", K::Text, kOpt, ""},
    SettingEntry{"CheckBoxCloseToTray.Checked", "CheckBoxCloseToTray", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBox_FullSizeDock.Checked", "CheckBox_FullSizeDock", K::Bool, kOpt, "True"},
    SettingEntry{"ComboBox_DockMode.ItemIndex", "ComboBox_DockMode", K::Int, kOpt, "1", 0, 1},
    SettingEntry{"CheckBoxKeepOnTop.Checked", "CheckBoxKeepOnTop", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxCheckUpdatesStart.Checked", "CheckBoxCheckUpdatesStart", K::Bool, kOpt,
                 "False"},
    SettingEntry{"CheckBoxOnTopEvenDocked.Checked", "CheckBoxOnTopEvenDocked", K::Bool, kOpt,
                 "False"},
    SettingEntry{"CheckBoxWasMinimized.Checked", "CheckBoxWasMinimized", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxAutoHideAlerts.Checked", "CheckBoxAutoHideAlerts", K::Bool, kOpt,
                 "False"},
    SettingEntry{"NumberAutoHideAlertTime.Value", "NumberAutoHideAlertTime", K::Int, kOpt, "8"},
    SettingEntry{"CheckBoxAllowDocking.Checked", "CheckBoxAllowDocking", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxOnlyOne.Checked", "CheckBoxOnlyOne", K::Bool, kOpt, "True"},
    SettingEntry{"CheckBoxHideFromTaskbar.Checked", "CheckBoxHideFromTaskbar", K::Bool, kOpt,
                 "False"},
    SettingEntry{"ComboBoxWhenShowTrayIcon.ItemIndex", "ComboBoxWhenShowTrayIcon", K::Int, kOpt,
                 "1", 0, 2},
    SettingEntry{"CheckBoxHideIntroPanel.Checked", "CheckBoxHideIntroPanel", K::Bool, kOpt, "True"},
    SettingEntry{"CheckBoxNoAlerts.Checked", "CheckBoxNoAlerts", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxAlertSound.Checked", "CheckBoxAlertSound", K::Bool, kOpt, "False"},
    SettingEntry{"ComboBoxInactiveMemUse.ItemIndex", "ComboBoxInactiveMemUse", K::Int, kOpt, "0", 0,
                 2},
    SettingEntry{"NumberEditFirstEpisodeMinutes.Value", "NumberEditFirstEpisodeMinutes", K::Int,
                 kOpt, "180"},
    SettingEntry{"NumberEditSecondaryEpisodeCount.Value", "NumberEditSecondaryEpisodeCount", K::Int,
                 kOpt, "1"},
    SettingEntry{"NumberEditSubsequentMinutes.Value", "NumberEditSubsequentMinutes", K::Int, kOpt,
                 "60"},
    SettingEntry{"CheckBoxStartEngaged.Checked", "CheckBoxStartEngaged", K::Bool, kOpt, "False"},
    SettingEntry{"NumberEditVolumeChimeFile.Value", "NumberEditVolumeChimeFile", K::Int, kOpt,
                 "100"},
    SettingEntry{"NumberEditVolumeMessageFile.Value", "NumberEditVolumeMessageFile", K::Int, kOpt,
                 "100"},
    SettingEntry{"NumberEditScheduleRandomizationPercent.Value",
                 "NumberEditScheduleRandomizationPercent", K::Int, kOpt, "50"},
    SettingEntry{"NumberEditHowManyTimesChime.Value", "NumberEditHowManyTimesChime", K::Int, kOpt,
                 "1"},
    SettingEntry{"MemoDisabledChimeFiles.Lines", "MemoDisabledChimeFiles", K::Lines, kOpt, ""},
    SettingEntry{"MemoDisabledMessageFiles.Lines", "MemoDisabledMessageFiles", K::Lines, kOpt, ""},
    SettingEntry{"CheckBoxHideCountdownTime.Checked", "CheckBoxHideCountdownTime", K::Bool, kOpt,
                 "False"},

    // Main-window values (section "MainForm.rsPropSaver"): placement and docking geometry.
    SettingEntry{"MRUFiles.pFFiles", "MRUFiles", K::Lines, kMain, ""},
    SettingEntry{"Place", "Place", K::Int, kMain, "4", 0, 4},
    SettingEntry{"LastPlace", "LastPlace", K::Int, kMain, "2", 0, 3},
    SettingEntry{"DockWidth", "DockWidth", K::Int, kMain, "200", 0, 65535},
    SettingEntry{"DockHeight", "DockHeight", K::Int, kMain, "150", 0, 65535},
    SettingEntry{"Dock_NonfullVertTop", "Dock_NonfullVertTop", K::Int, kMain, "0"},
    SettingEntry{"Dock_NonfullVertHeight", "Dock_NonfullVertHeight", K::Int, kMain, "0"},
    SettingEntry{"Dock_NonfullHorzLeft", "Dock_NonfullHorzLeft", K::Int, kMain, "0"},
    SettingEntry{"Dock_NonfullHorzWidth", "Dock_NonfullHorzWidth", K::Int, kMain, "0"},
    SettingEntry{"AppBarMonitorId", "AppBarMonitorId", K::Int, kMain, "0"},
    SettingEntry{"FloatLeft", "FloatLeft", K::Int, kMain, "0"},
    SettingEntry{"FloatTop", "FloatTop", K::Int, kMain, "0"},
    SettingEntry{"FloatWidth", "FloatWidth", K::Int, kMain, "0"},
    SettingEntry{"FloatHeight", "FloatHeight", K::Int, kMain, "0"},
};

}  // namespace

std::span<const SettingEntry> SettingsTable() {
    return kTable;
}

const SettingEntry* FindSetting(std::string_view control) {
    for (const SettingEntry& entry : kTable) {
        if (entry.control == control) {
            return &entry;
        }
    }
    return nullptr;
}

std::string_view SectionName(SettingSection section) {
    return section == SettingSection::MainForm ? kMainFormSection : kOptionsFormSection;
}

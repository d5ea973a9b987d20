#pragma once

#include <climits>
#include <span>
#include <string_view>

// What a setting holds: a check box (stored True/False), a whole number or list position, a text,
// or a multi-line list.
enum class SettingKind { Bool, Int, Text, Lines };

// The two sections of the settings file, written in this order.
enum class SettingSection { MainForm, OptionsForm };

inline constexpr std::string_view kMainFormSection = "MainForm.rsPropSaver";
inline constexpr std::string_view kOptionsFormSection = "OptionsForm.rsPropSaver";
// The options dialog's window placement, kept in the options section after the options.
inline constexpr std::string_view kFormPlacementKey = "FormPlacement";
inline constexpr std::string_view kFormPlacementControl = "FormPlacement";

// One setting: its key in the file, the control it belongs to (the name the program reads it by),
// its kind, its section and its default in the file's own spelling ("True", "180", "").
// An Int whose text lies outside [minValue, maxValue] does not parse and keeps the current value
// (used for list positions and the 16-bit dock sizes).
struct SettingEntry {
    std::string_view key;
    std::string_view control;
    SettingKind kind;
    SettingSection section;
    std::string_view defaultValue;
    long long minValue = LLONG_MIN;
    long long maxValue = LLONG_MAX;
};

// Every setting: the options in their dialog order, then the main-window values.
std::span<const SettingEntry> SettingsTable();

// The entry of a control name (exact spelling), or nullptr.
const SettingEntry* FindSetting(std::string_view control);

std::string_view SectionName(SettingSection section);

// Values of the list "Show tray icon:" (ComboBoxWhenShowTrayIcon).
inline constexpr long long kTrayShowAlways = 0;
inline constexpr long long kTrayShowWhenMinimized = 1;
inline constexpr long long kTrayNever = 2;

// Values of "Place": docked to an edge, or floating.
inline constexpr long long kPlaceLeft = 0;
inline constexpr long long kPlaceTop = 1;
inline constexpr long long kPlaceRight = 2;
inline constexpr long long kPlaceBottom = 3;
inline constexpr long long kPlaceFloating = 4;

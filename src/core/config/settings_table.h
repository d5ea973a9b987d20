#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// What a setting holds: a check box (stored True/False), a whole number or list position, a text,
// or a multi-line list.
enum class SettingKind { Bool, Int, Text, Lines };

// The two sections of the settings file, written in this order.
enum class SettingSection { MainWindow, OptionsWindow };

inline constexpr std::string_view kMainWindowSection = "MainForm.rsPropSaver";
inline constexpr std::string_view kOptionsWindowSection = "OptionsForm.rsPropSaver";
// The options dialog's window placement, kept in the options section after the options under the
// key stored files have always used.
inline constexpr std::string_view kOptionsPlacementKey = "FormPlacement";
inline constexpr std::string_view kOptionsPlacementControl = "OptionsPlacement";

// What an Int setting does with a number outside [minValue, maxValue], whether it comes from the
// program or from the settings file: a number is held to the nearest end of its range (a negative
// count acts as 0); a list position or a 16-bit size is refused and the current value stays.
enum class OutOfRange { Hold, Refuse };

// The group boxes of the options dialog that hold number fields.
enum class OptionsGroup {
    None,
    Alerts,
    EpisodeTiming,
    VolumeControl,
    GentleSounds,
    Training,
    ReplyTones,
    SleepWindows,
    WakeBackToBed
};

// How the options dialog shows a number option: in its group, at its place among the group's
// number fields (1 is the top one), with its label to the right of the field and its hint.
// "{range}" in the label reads as the setting's range ("0-100").
struct NumberField {
    OptionsGroup group = OptionsGroup::None;
    int place = 0;
    std::string_view label;
    std::string_view hint;
};

// One setting: its key in the file, the control it belongs to (the name the options dialog's
// control carries), its kind, its section, its default in the file's own spelling ("True",
// "180", "") and, for an Int, its range and, for a number option, its field in the options
// dialog. The dialog takes its fields' limits, labels and places from here.
struct SettingEntry {
    std::string_view key;
    std::string_view control;
    SettingKind kind;
    SettingSection section;
    std::string_view defaultValue;
    long long minValue = LLONG_MIN;
    long long maxValue = LLONG_MAX;
    OutOfRange outOfRange = OutOfRange::Hold;
    NumberField field{};
};

// The value an Int setting takes when given this number: the number itself inside the range,
// else the nearest end, or nothing (the current value stays) for a setting that refuses it.
constexpr std::optional<long long> InRange(const SettingEntry& entry, long long value) {
    if (value >= entry.minValue && value <= entry.maxValue) {
        return value;
    }
    if (entry.outOfRange == OutOfRange::Refuse) {
        return std::nullopt;
    }
    return value < entry.minValue ? entry.minValue : entry.maxValue;
}

namespace settings_table_detail {

using K = SettingKind;
using G = OptionsGroup;
inline constexpr SettingSection kOpt = SettingSection::OptionsWindow;
inline constexpr SettingSection kMain = SettingSection::MainWindow;
// A list position or size: a number outside its range is refused.
inline constexpr OutOfRange kRefuse = OutOfRange::Refuse;
// The largest number a field of the options dialog holds.
inline constexpr long long kFieldMax = INT_MAX;

// A number option, held to its range, shown as a number field of the options dialog.
constexpr SettingEntry NumberOption(std::string_view key, std::string_view control,
                                    std::string_view defaultValue, long long minValue,
                                    long long maxValue, NumberField field) {
    SettingEntry entry{key,          control,  SettingKind::Int, SettingSection::OptionsWindow,
                       defaultValue, minValue, maxValue};
    entry.field = field;
    return entry;
}

// Every setting: the options in their dialog order, then the main-window values. The defaults are
// the values the options dialog starts with, used until a settings file says otherwise. Float* of
// 0 width or height mean "no floating rectangle stored yet". This is the only place where a
// setting is named by text; the rest of the program uses the typed keys below.
inline constexpr std::array kTable = {
    // Options (section "OptionsForm.rsPropSaver"), in the options dialog's order.
    SettingEntry{"CheckBoxStartMinimized.Checked", "CheckBoxStartMinimized", K::Bool, kOpt,
                 "False"},
    SettingEntry{"CheckBoxStartWindows.Checked", "CheckBoxStartWindows", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxFirstMinimize.Checked", "CheckBoxFirstMinimize", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxFirstUse.Checked", "CheckBoxFirstUse", K::Bool, kOpt, "False"},
    SettingEntry{"EditLastVersion.Text", "EditLastVersion", K::Text, kOpt, ""},
    SettingEntry{"CheckBoxCloseToTray.Checked", "CheckBoxCloseToTray", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBox_FullSizeDock.Checked", "CheckBox_FullSizeDock", K::Bool, kOpt, "True"},
    SettingEntry{"ComboBox_DockMode.ItemIndex", "ComboBox_DockMode", K::Int, kOpt, "1", 0, 1,
                 kRefuse},
    SettingEntry{"CheckBoxKeepOnTop.Checked", "CheckBoxKeepOnTop", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxCheckUpdatesStart.Checked", "CheckBoxCheckUpdatesStart", K::Bool, kOpt,
                 "False"},
    SettingEntry{"CheckBoxOnTopEvenDocked.Checked", "CheckBoxOnTopEvenDocked", K::Bool, kOpt,
                 "False"},
    SettingEntry{"CheckBoxWasMinimized.Checked", "CheckBoxWasMinimized", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxAutoHideAlerts.Checked", "CheckBoxAutoHideAlerts", K::Bool, kOpt,
                 "False"},
    NumberOption("NumberAutoHideAlertTime.Value", "NumberAutoHideAlertTime", "8", 0, kFieldMax,
                 {G::Alerts, 1, "seconds", ""}),
    SettingEntry{"CheckBoxAllowDocking.Checked", "CheckBoxAllowDocking", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxOnlyOne.Checked", "CheckBoxOnlyOne", K::Bool, kOpt, "True"},
    SettingEntry{"CheckBoxHideFromTaskbar.Checked", "CheckBoxHideFromTaskbar", K::Bool, kOpt,
                 "False"},
    SettingEntry{"ComboBoxWhenShowTrayIcon.ItemIndex", "ComboBoxWhenShowTrayIcon", K::Int, kOpt,
                 "1", 0, 2, kRefuse},
    SettingEntry{"CheckBoxHideIntroPanel.Checked", "CheckBoxHideIntroPanel", K::Bool, kOpt, "True"},
    SettingEntry{"CheckBoxNoAlerts.Checked", "CheckBoxNoAlerts", K::Bool, kOpt, "False"},
    SettingEntry{"CheckBoxAlertSound.Checked", "CheckBoxAlertSound", K::Bool, kOpt, "False"},
    SettingEntry{"ComboBoxInactiveMemUse.ItemIndex", "ComboBoxInactiveMemUse", K::Int, kOpt, "0", 0,
                 2, kRefuse},
    NumberOption("NumberEditFirstEpisodeMinutes.Value", "NumberEditFirstEpisodeMinutes", "180", 0,
                 kFieldMax,
                 {G::EpisodeTiming, 1, "Minutes before FIRST episode is triggered",
                  "IF you want the first episode to trigger after 3 hours set this to 180 "
                  "(default)"}),
    NumberOption(
        "NumberEditSecondaryEpisodeCount.Value", "NumberEditSecondaryEpisodeCount", "1", 0,
        kFieldMax,
        {G::EpisodeTiming, 3, "Number of SUBSEQUENT episodes to trigger before disengaging",
         "You can stop the program from triggering events after the first episode (set "
         "to 0) or a set number of subsequent epiodes. Default is 1."}),
    NumberOption(
        "NumberEditSubsequentMinutes.Value", "NumberEditSubsequentMinutes", "60", 0, kFieldMax,
        {G::EpisodeTiming, 2, "Additional minutes before SUBSEQUENT episodes are triggered",
         "After the first episode, additional episodes can be triggered"}),
    SettingEntry{"CheckBoxStartEngaged.Checked", "CheckBoxStartEngaged", K::Bool, kOpt, "False"},
    NumberOption(
        "NumberEditVolumeChimeFile.Value", "NumberEditVolumeChimeFile", "100", 0, 100,
        {G::VolumeControl, 1, "Volume adjustment % for chime file ({range}); default 100", ""}),
    NumberOption(
        "NumberEditVolumeMessageFile.Value", "NumberEditVolumeMessageFile", "100", 0, 100,
        {G::VolumeControl, 2, "Volume adjustment % for message file ({range}); default 100", ""}),
    NumberOption(
        "NumberEditScheduleRandomizationPercent.Value", "NumberEditScheduleRandomizationPercent",
        "50", 0, 100,
        {G::EpisodeTiming, 4, "Random deviation of the episode times, in percent ({range})",
         "If set to 0, triggering will occur exactly at durations specified; 50% "
         "randomization of 180 minutes will occur between 90-270 minutes (default 50)"}),
    NumberOption("NumberEditHowManyTimesChime.Value", "NumberEditHowManyTimesChime", "1", 0, 100,
                 {G::EpisodeTiming, 5, "Number of times to play chime file before playing message",
                  "Default is 1 (only once); choose 0 to bypass chime completely"}),
    SettingEntry{"MemoDisabledChimeFiles.Lines", "MemoDisabledChimeFiles", K::Lines, kOpt, ""},
    SettingEntry{"MemoDisabledMessageFiles.Lines", "MemoDisabledMessageFiles", K::Lines, kOpt, ""},
    SettingEntry{"CheckBoxHideCountdownTime.Checked", "CheckBoxHideCountdownTime", K::Bool, kOpt,
                 "False"},
    // Night safety: added later, so files written before them load with these defaults.
    SettingEntry{"CheckBoxKeepAwake.Checked", "CheckBoxKeepAwake", K::Bool, kOpt, "True"},
    NumberOption(
        "NumberEditFadeInMs.Value", "NumberEditFadeInMs", "0", 0, 60000,
        {G::GentleSounds, 1, "Fade-in of each sound, in milliseconds (0 = start at full volume)",
         "A sound that rises from silence reaches the dream without a startle"}),
    NumberOption("NumberEditVolumeCap.Value", "NumberEditVolumeCap", "100", 0, 100,
                 {G::GentleSounds, 2,
                  "Never louder than this volume % ({range}), for every sound; default 100",
                  "Holds every sound the program plays, tests and samples included, to this "
                  "level"}),
    // Pre-sleep training, added later too.
    NumberOption("NumberEditTrainingMinutes.Value", "NumberEditTrainingMinutes", "15", 5, 20,
                 {G::Training, 1, "Length of the pre-sleep training in minutes ({range})",
                  "The guided session of Tools > Pre-sleep training; default 15"}),
    NumberOption("NumberEditLeadInMs.Value", "NumberEditLeadInMs", "0", 0, 60000,
                 {G::GentleSounds, 3,
                  "Silent lead-in before the first sound of an episode, in milliseconds (0 = none)",
                  "For outputs that wake up late (Bluetooth, HDMI): the output is fed silence "
                  "this long first, so it wakes on silence instead of the chime's first notes"}),
    // Night plans, added later; their defaults give the timer night of the settings above.
    SettingEntry{"ComboBoxNightPlan.ItemIndex", "ComboBoxNightPlan", K::Int, kOpt, "0", 0, 1,
                 kRefuse},
    NumberOption("NumberEditReplyToneDelayMinutes.Value", "NumberEditReplyToneDelayMinutes", "10",
                 0, 60,
                 {G::ReplyTones, 1, "Minutes before the first reply &tone ({range}); default 10",
                  "Time to settle in before the first tone"}),
    NumberOption("NumberEditReplyToneVolume.Value", "NumberEditReplyToneVolume", "10", 1, 100,
                 {G::ReplyTones, 2, "Reply tone &volume % ({range}); default 10",
                  "Keep it well below the cue volume: just loud enough to hear while awake"}),
    NumberOption("NumberEditFirstWindowMinutes.Value", "NumberEditFirstWindowMinutes", "360", 270,
                 480,
                 {G::SleepWindows, 1,
                  "First cue &window, minutes after falling asleep ({range}); default 360",
                  "The first episode plays near this time (within 10 minutes either way)"}),
    NumberOption(
        "NumberEditSleepCycleMinutes.Value", "NumberEditSleepCycleMinutes", "90", 70, 120,
        {G::SleepWindows, 2, "Sleep c&ycle, minutes between later cues ({range}); default 90",
         "Each subsequent episode plays one sleep cycle after the one before"}),
    SettingEntry{"CheckBoxWakeBackToBed.Checked", "CheckBoxWakeBackToBed", K::Bool, kOpt, "False"},
    NumberOption(
        "NumberEditWakeBackToBedMinutes.Value", "NumberEditWakeBackToBedMinutes", "360", 270, 390,
        {G::WakeBackToBed, 1, "Alarm, &minutes after falling asleep ({range}); default 360", ""}),
    SettingEntry{"CheckBoxStepUpCueVolume.Checked", "CheckBoxStepUpCueVolume", K::Bool, kOpt,
                 "False"},
    SettingEntry{"ComboBoxFairNights.ItemIndex", "ComboBoxFairNights", K::Int, kOpt, "0", 0, 3,
                 kRefuse},
    SettingEntry{"CheckBoxListenForCue.Checked", "CheckBoxListenForCue", K::Bool, kOpt, "False"},

    // Main-window values (section "MainForm.rsPropSaver"): placement and docking geometry.
    SettingEntry{"MRUFiles.pFFiles", "MRUFiles", K::Lines, kMain, ""},
    SettingEntry{"Place", "Place", K::Int, kMain, "4", 0, 4, kRefuse},
    SettingEntry{"LastPlace", "LastPlace", K::Int, kMain, "2", 0, 3, kRefuse},
    SettingEntry{"DockWidth", "DockWidth", K::Int, kMain, "200", 0, 65535, kRefuse},
    SettingEntry{"DockHeight", "DockHeight", K::Int, kMain, "150", 0, 65535, kRefuse},
    SettingEntry{"Dock_NonfullVertTop", "Dock_NonfullVertTop", K::Int, kMain, "0"},
    SettingEntry{"Dock_NonfullVertHeight", "Dock_NonfullVertHeight", K::Int, kMain, "0"},
    SettingEntry{"Dock_NonfullHorzLeft", "Dock_NonfullHorzLeft", K::Int, kMain, "0"},
    SettingEntry{"Dock_NonfullHorzWidth", "Dock_NonfullHorzWidth", K::Int, kMain, "0"},
    SettingEntry{"AppBarMonitorId", "AppBarMonitorId", K::Int, kMain, "0"},
    SettingEntry{"FloatLeft", "FloatLeft", K::Int, kMain, "0"},
    SettingEntry{"FloatTop", "FloatTop", K::Int, kMain, "0"},
    SettingEntry{"FloatWidth", "FloatWidth", K::Int, kMain, "0"},
    SettingEntry{"FloatHeight", "FloatHeight", K::Int, kMain, "0"},
    // The rest of the current block of fair nights ("1/4:CWCC"); see fair_nights.h.
    SettingEntry{"FairNightsBlock", "FairNightsBlock", K::Text, kMain, ""},
};

// The position of a control name of the given kind in the table. Used only while compiling: a
// name that is not in the table, or of another kind, stops the build.
consteval std::size_t IndexOf(std::string_view control, SettingKind kind) {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (kTable[i].control == control) {
            if (kTable[i].kind != kind) {
                throw std::logic_error("setting of another kind");
            }
            return i;
        }
    }
    throw std::logic_error("no such setting");
}

}  // namespace settings_table_detail

// Every setting: the options in their dialog order, then the main-window values.
std::span<const SettingEntry> SettingsTable();

// The entry of a control name (exact spelling), or nullptr. For data read at run time (tests of
// the table); the program itself names settings by their keys.
const SettingEntry* FindSetting(std::string_view control);

std::string_view SectionName(SettingSection section);

// A setting of one kind, named once below. Made from a control name only while compiling, so a
// misspelt name or a name of another kind does not build; Settings reads and writes through it.
template <SettingKind Kind>
class SettingKey {
public:
    consteval explicit SettingKey(const char* control)
        : index_(settings_table_detail::IndexOf(control, Kind)) {}

    // The key of a table entry found at run time (the options dialog binds every entry).
    // Throws std::invalid_argument for an entry of another kind or outside the table.
    static SettingKey Of(const SettingEntry& entry) {
        const auto table = SettingsTable();
        if (&entry < table.data() || &entry >= table.data() + table.size() || entry.kind != Kind) {
            throw std::invalid_argument("not a setting of this kind: " +
                                        std::string(entry.control));
        }
        return SettingKey(static_cast<std::size_t>(&entry - table.data()));
    }

    std::size_t index() const { return index_; }
    const SettingEntry& entry() const { return SettingsTable()[index_]; }
    std::string_view control() const { return entry().control; }

private:
    explicit SettingKey(std::size_t index) : index_(index) {}
    std::size_t index_;
};

using BoolKey = SettingKey<SettingKind::Bool>;
using IntKey = SettingKey<SettingKind::Int>;
using TextKey = SettingKey<SettingKind::Text>;
using LinesKey = SettingKey<SettingKind::Lines>;

// The settings by their plain names; the string is the control name of the table above.
// Options:
inline constexpr BoolKey kStartMinimized{"CheckBoxStartMinimized"};
inline constexpr BoolKey kStartAtLogin{"CheckBoxStartWindows"};
inline constexpr BoolKey kFirstMinimize{"CheckBoxFirstMinimize"};
inline constexpr BoolKey kFirstUse{"CheckBoxFirstUse"};
inline constexpr TextKey kLastVersion{"EditLastVersion"};
inline constexpr BoolKey kCloseToTray{"CheckBoxCloseToTray"};
inline constexpr BoolKey kFullSizeDock{"CheckBox_FullSizeDock"};
inline constexpr IntKey kDockMode{"ComboBox_DockMode"};
inline constexpr BoolKey kKeepOnTop{"CheckBoxKeepOnTop"};
inline constexpr BoolKey kCheckUpdatesAtStart{"CheckBoxCheckUpdatesStart"};
inline constexpr BoolKey kOnTopEvenDocked{"CheckBoxOnTopEvenDocked"};
inline constexpr BoolKey kWasMinimized{"CheckBoxWasMinimized"};
inline constexpr BoolKey kAutoHideAlerts{"CheckBoxAutoHideAlerts"};
inline constexpr IntKey kAutoHideAlertSeconds{"NumberAutoHideAlertTime"};
inline constexpr BoolKey kAllowDocking{"CheckBoxAllowDocking"};
inline constexpr BoolKey kOnlyOneInstance{"CheckBoxOnlyOne"};
inline constexpr BoolKey kHideFromTaskbar{"CheckBoxHideFromTaskbar"};
inline constexpr IntKey kTrayIconMode{"ComboBoxWhenShowTrayIcon"};
inline constexpr BoolKey kHideIntroPanel{"CheckBoxHideIntroPanel"};
inline constexpr BoolKey kNoAlerts{"CheckBoxNoAlerts"};
inline constexpr BoolKey kAlertSound{"CheckBoxAlertSound"};
inline constexpr IntKey kInactiveMemoryUse{"ComboBoxInactiveMemUse"};
inline constexpr IntKey kFirstEpisodeMinutes{"NumberEditFirstEpisodeMinutes"};
inline constexpr IntKey kSubsequentEpisodeCount{"NumberEditSecondaryEpisodeCount"};
inline constexpr IntKey kSubsequentMinutes{"NumberEditSubsequentMinutes"};
inline constexpr BoolKey kStartEngaged{"CheckBoxStartEngaged"};
inline constexpr IntKey kChimeVolume{"NumberEditVolumeChimeFile"};
inline constexpr IntKey kMessageVolume{"NumberEditVolumeMessageFile"};
inline constexpr IntKey kRandomizationPercent{"NumberEditScheduleRandomizationPercent"};
inline constexpr IntKey kChimeRepeats{"NumberEditHowManyTimesChime"};
inline constexpr LinesKey kDisabledChimes{"MemoDisabledChimeFiles"};
inline constexpr LinesKey kDisabledMessages{"MemoDisabledMessageFiles"};
inline constexpr BoolKey kHideCountdown{"CheckBoxHideCountdownTime"};
inline constexpr BoolKey kKeepAwake{"CheckBoxKeepAwake"};
inline constexpr IntKey kFadeInMs{"NumberEditFadeInMs"};
inline constexpr IntKey kVolumeCap{"NumberEditVolumeCap"};
inline constexpr IntKey kTrainingMinutes{"NumberEditTrainingMinutes"};
inline constexpr IntKey kLeadInMs{"NumberEditLeadInMs"};
inline constexpr IntKey kNightPlan{"ComboBoxNightPlan"};
inline constexpr IntKey kReplyToneDelayMinutes{"NumberEditReplyToneDelayMinutes"};
inline constexpr IntKey kReplyToneVolume{"NumberEditReplyToneVolume"};
inline constexpr IntKey kFirstWindowMinutes{"NumberEditFirstWindowMinutes"};
inline constexpr IntKey kSleepCycleMinutes{"NumberEditSleepCycleMinutes"};
inline constexpr BoolKey kWakeBackToBed{"CheckBoxWakeBackToBed"};
inline constexpr IntKey kWakeBackToBedMinutes{"NumberEditWakeBackToBedMinutes"};
inline constexpr BoolKey kStepUpCueVolume{"CheckBoxStepUpCueVolume"};
inline constexpr IntKey kFairNights{"ComboBoxFairNights"};
inline constexpr BoolKey kListenForCue{"CheckBoxListenForCue"};
// Main-window values:
inline constexpr LinesKey kRecentFiles{"MRUFiles"};
inline constexpr IntKey kPlace{"Place"};
inline constexpr IntKey kLastPlace{"LastPlace"};
inline constexpr IntKey kDockWidth{"DockWidth"};
inline constexpr IntKey kDockHeight{"DockHeight"};
inline constexpr IntKey kDockVertTop{"Dock_NonfullVertTop"};
inline constexpr IntKey kDockVertHeight{"Dock_NonfullVertHeight"};
inline constexpr IntKey kDockHorzLeft{"Dock_NonfullHorzLeft"};
inline constexpr IntKey kDockHorzWidth{"Dock_NonfullHorzWidth"};
inline constexpr IntKey kAppBarMonitorId{"AppBarMonitorId"};
inline constexpr IntKey kFloatLeft{"FloatLeft"};
inline constexpr IntKey kFloatTop{"FloatTop"};
inline constexpr IntKey kFloatWidth{"FloatWidth"};
inline constexpr IntKey kFloatHeight{"FloatHeight"};
inline constexpr TextKey kFairNightsBlock{"FairNightsBlock"};

// Values of the list "Show tray icon:" (kTrayIconMode).
inline constexpr long long kTrayShowAlways = 0;
inline constexpr long long kTrayShowWhenMinimized = 1;
inline constexpr long long kTrayNever = 2;

// Values of "Night plan" (kNightPlan).
inline constexpr long long kPlanTimer = 0;
inline constexpr long long kPlanSleepWindows = 1;

// Values of "Place": docked to an edge, or floating.
inline constexpr long long kPlaceLeft = 0;
inline constexpr long long kPlaceTop = 1;
inline constexpr long long kPlaceRight = 2;
inline constexpr long long kPlaceBottom = 3;
inline constexpr long long kPlaceFloating = 4;

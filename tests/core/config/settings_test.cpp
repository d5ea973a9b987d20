#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/config/setting_codec.h"
#include "core/config/settings.h"

TEST(SettingsTable, EveryEntryIsWellFormed) {
    std::set<std::string_view> controls;
    size_t options = 0;
    for (const SettingEntry& entry : SettingsTable()) {
        EXPECT_TRUE(controls.insert(entry.control).second) << "twice: " << entry.control;
        EXPECT_EQ(FindSetting(entry.control), &entry);
        // Options are stored as <control>.<property>; main-window values mostly by bare name.
        if (entry.section == SettingSection::OptionsForm) {
            ++options;
            EXPECT_EQ(entry.key.substr(0, entry.control.size() + 1),
                      std::string(entry.control) + ".");
        }
        // A default that does not parse would silently become false or 0.
        switch (entry.kind) {
            case SettingKind::Bool:
                EXPECT_TRUE(DecodeBool(entry.defaultValue)) << entry.key;
                break;
            case SettingKind::Int:
                EXPECT_TRUE(DecodeInt(entry.defaultValue, entry.minValue, entry.maxValue))
                    << entry.key;
                break;
            default:
                break;
        }
    }
    EXPECT_EQ(options, 33u);
    EXPECT_EQ(SettingsTable().size(), 33u + 14u);
    EXPECT_EQ(FindSetting("NoSuchControl"), nullptr);
}

TEST(Settings, StartsWithTheDialogsDefaults) {
    const Settings settings;
    const std::pair<const char*, bool> checks[] = {
        {"CheckBoxStartMinimized", false}, {"CheckBoxStartWindows", false},
        {"CheckBox_FullSizeDock", true},   {"CheckBoxOnlyOne", true},
        {"CheckBoxHideIntroPanel", true},  {"CheckBoxKeepOnTop", false},
        {"CheckBoxStartEngaged", false},   {"CheckBoxHideCountdownTime", false},
    };
    for (const auto& [control, value] : checks) {
        EXPECT_EQ(settings.Bool(control), value) << control;
    }
    const std::pair<const char*, long long> numbers[] = {
        {"ComboBox_DockMode", 1},
        {"NumberAutoHideAlertTime", 8},
        {"ComboBoxWhenShowTrayIcon", 1},
        {"ComboBoxInactiveMemUse", 0},
        {"NumberEditFirstEpisodeMinutes", 180},
        {"NumberEditSecondaryEpisodeCount", 1},
        {"NumberEditSubsequentMinutes", 60},
        {"NumberEditVolumeChimeFile", 100},
        {"NumberEditVolumeMessageFile", 100},
        {"NumberEditScheduleRandomizationPercent", 50},
        {"NumberEditHowManyTimesChime", 1},
        {"Place", kPlaceFloating},
    };
    for (const auto& [control, value] : numbers) {
        EXPECT_EQ(settings.Int(control), value) << control;
    }
    EXPECT_EQ(settings.Text("EditLastVersion"), "");
    EXPECT_TRUE(settings.Lines("MemoDisabledChimeFiles").empty());
    EXPECT_FALSE(settings.FormPlacement().HasNormalRect());
}

TEST(Settings, UnknownNamesAndWrongKindsAreProgrammingErrors) {
    Settings settings;
    EXPECT_THROW(settings.Bool("CheckBoxNoSuchThing"), std::invalid_argument);
    EXPECT_THROW(settings.SetInt("checkboxonlyone", 1), std::invalid_argument);  // exact spelling
    EXPECT_THROW(settings.Bool("NumberEditFirstEpisodeMinutes"), std::invalid_argument);
    EXPECT_THROW(settings.SetText("MemoDisabledChimeFiles", "x"), std::invalid_argument);
}

TEST(Settings, ListenersHearRealChangesOnly) {
    Settings settings;
    std::vector<std::string> heard;
    const int id =
        settings.AddListener([&](std::string_view control) { heard.emplace_back(control); });
    settings.SetInt("NumberEditFirstEpisodeMinutes", 90);
    settings.SetInt("NumberEditFirstEpisodeMinutes", 90);  // unchanged: no call
    settings.SetBool("CheckBoxOnlyOne", false);
    settings.SetLines("MemoDisabledChimeFiles", {"soft/bell"});
    WindowPlacement placement;
    placement.right = 100;
    settings.SetFormPlacement(placement);
    EXPECT_EQ(heard, (std::vector<std::string>{"NumberEditFirstEpisodeMinutes", "CheckBoxOnlyOne",
                                               "MemoDisabledChimeFiles", "FormPlacement"}));

    // A listener that removes another during a change: the removed one is not called.
    int laterCalls = 0;
    int later = 0;
    settings.AddListener([&](std::string_view) { settings.RemoveListener(later); });
    later = settings.AddListener([&](std::string_view) { ++laterCalls; });
    settings.RemoveListener(id);
    heard.clear();
    settings.SetBool("CheckBoxOnlyOne", true);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(laterCalls, 0);
}

TEST(Settings, TextThatDoesNotParseKeepsTheCurrentValue) {
    Settings settings;
    settings.SetInt("NumberEditFirstEpisodeMinutes", 240);
    const SettingEntry& minutes = *FindSetting("NumberEditFirstEpisodeMinutes");
    const SettingEntry& tray = *FindSetting("ComboBoxWhenShowTrayIcon");
    const SettingEntry& onlyOne = *FindSetting("CheckBoxOnlyOne");
    const SettingEntry& dockWidth = *FindSetting("DockWidth");
    EXPECT_FALSE(settings.SetEncoded(minutes, "three hours"));
    EXPECT_FALSE(settings.SetEncoded(tray, "7"));  // no such list entry
    EXPECT_FALSE(settings.SetEncoded(onlyOne, "maybe"));
    EXPECT_FALSE(settings.SetEncoded(dockWidth, "70000"));  // a 16-bit size
    EXPECT_EQ(settings.Int("NumberEditFirstEpisodeMinutes"), 240);
    EXPECT_EQ(settings.Int("ComboBoxWhenShowTrayIcon"), 1);
    EXPECT_TRUE(settings.Bool("CheckBoxOnlyOne"));
    EXPECT_TRUE(settings.SetEncoded(minutes, "-30"));  // no field sets a limit
    EXPECT_EQ(settings.Int("NumberEditFirstEpisodeMinutes"), -30);

    settings.ResetToDefaults();
    EXPECT_EQ(settings.Int("NumberEditFirstEpisodeMinutes"), 180);
}

TEST(WindowPlacement, TenNumbersOrNothing) {
    const auto placement = WindowPlacement::Decode("0,3,-1,-1,-8,-8,10,20,610,540");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->ShowState(), WindowPlacement::Show::Maximized);
    EXPECT_EQ(placement->Width(), 600);
    EXPECT_EQ(placement->Height(), 520);
    EXPECT_EQ(WindowPlacement::Decode(placement->Encode()), placement);
    for (const char* bad : {"", "1,2,3", "0,1,-1,-1,-1,-1,10,20,610,540,9",
                            "0,1,-1,-1,-1,-1,a,20,610,540", "0,1,-1,-1,-1,-1,10,20,610,"}) {
        EXPECT_FALSE(WindowPlacement::Decode(bad)) << bad;
    }
    for (const auto& [show, state] : {std::pair{2, WindowPlacement::Show::Minimized},
                                      {6, WindowPlacement::Show::Minimized},
                                      {7, WindowPlacement::Show::Minimized},
                                      {1, WindowPlacement::Show::Normal},
                                      {5, WindowPlacement::Show::Normal}}) {
        WindowPlacement p;
        p.showCmd = show;
        EXPECT_EQ(p.ShowState(), state) << show;
    }
}

/*
 * Tests the settings table and the Settings value store without any files. The checks cover
 * well-formed table entries, the defaults, typed keys that refuse the wrong entry, change
 * listeners, parsing of stored text, range handling, and the ten-number window placement format.
 * Settings are reached through typed keys such as IntKey and BoolKey, or by entry through
 * SetEncoded and Encoded, which use the text form found in the file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <stdexcept>
#include <string>

#include "core/config/setting_codec.h"
#include "core/config/settings.h"

TEST(SettingsTable, EveryEntryIsWellFormed) {
    std::set<std::string_view> controls;
    size_t options = 0;
    for (const SettingEntry& entry : SettingsTable()) {
        // Controls must be unique, and FindSetting must return the table's own entry rather than
        // an equal copy.
        EXPECT_TRUE(controls.insert(entry.control).second) << "twice: " << entry.control;
        EXPECT_EQ(FindSetting(entry.control), &entry);
        // Options are stored as <control>.<property>; main-window values mostly by bare name.
        if (entry.section == SettingSection::OptionsWindow) {
            ++options;
            // An options key such as "CheckBoxOnlyOne.Checked" begins with its control name and a
            // dot.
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
            // Text and list defaults are taken as they are, so nothing is parsed for them.
            default:
                break;
        }
    }
    EXPECT_EQ(options, 47u);
    // Fifteen entries belong to the main window; adding a setting means updating these counts.
    EXPECT_EQ(SettingsTable().size(), 47u + 15u);
    EXPECT_EQ(FindSetting("NoSuchControl"), nullptr);
}

TEST(Settings, StartsWithTheDialogsDefaults) {
    const Settings settings;
    const std::pair<BoolKey, bool> checks[] = {
        {kStartMinimized, false}, {kStartAtLogin, false},  {kFullSizeDock, true},
        {kOnlyOneInstance, true}, {kHideIntroPanel, true}, {kKeepOnTop, false},
        {kStartEngaged, false},   {kHideCountdown, false},
    };
    for (const auto& [key, value] : checks) {
        EXPECT_EQ(settings.Bool(key), value) << key.control();
    }
    const std::pair<IntKey, long long> numbers[] = {
        {kDockMode, 1},
        {kAutoHideAlertSeconds, 8},
        {kTrayIconMode, 1},
        {kInactiveMemoryUse, 0},
        {kFirstEpisodeMinutes, 180},
        {kSubsequentEpisodeCount, 1},
        {kSubsequentMinutes, 60},
        {kChimeVolume, 100},
        {kMessageVolume, 100},
        {kRandomizationPercent, 50},
        {kChimeRepeats, 1},
        {kTrainingMinutes, 15},
        {kPlace, kPlaceFloating},
    };
    for (const auto& [key, value] : numbers) {
        EXPECT_EQ(settings.Int(key), value) << key.control();
    }
    EXPECT_EQ(settings.Text(kLastVersion), "");
    EXPECT_TRUE(settings.Lines(kDisabledChimes).empty());
    // The default placement holds no normal rect, matching the FormPlacement line that a save of
    // defaults writes.
    EXPECT_FALSE(settings.OptionsPlacement().HasNormalRect());
}

// A wrong name or kind written in the source does not compile (setting_key_misuse_* in the
// build's tests); an entry found at run time is checked when its key is made.
TEST(Settings, AKeyMadeAtRunTimeMustFitItsEntry) {
    const SettingEntry& minutes = kFirstEpisodeMinutes.entry();
    // A key made from the table's entry gets the same index as the compile-time constant.
    EXPECT_EQ(IntKey::Of(minutes).index(), kFirstEpisodeMinutes.index());
    EXPECT_EQ(kFirstEpisodeMinutes.control(), "NumberEditFirstEpisodeMinutes");
    // The kind must match: an Int entry cannot become a BoolKey, and a Lines entry cannot become a
    // TextKey.
    EXPECT_THROW(BoolKey::Of(minutes), std::invalid_argument);
    EXPECT_THROW(TextKey::Of(kDisabledChimes.entry()), std::invalid_argument);
    const SettingEntry copy = minutes;  // not the table's own entry
    // An equal copy still throws, so Of checks that the entry is the table's own and not just
    // equal in content.
    EXPECT_THROW(IntKey::Of(copy), std::invalid_argument);
}

TEST(Settings, ListenersHearRealChangesOnly) {
    Settings settings;
    std::vector<std::string> heard;
    const int id =
        settings.AddListener([&](std::string_view control) { heard.emplace_back(control); });
    settings.SetInt(kFirstEpisodeMinutes, 90);
    settings.SetInt(kFirstEpisodeMinutes, 90);  // unchanged: no call
    // CheckBoxOnlyOne defaults to true, so setting false is a real change and is heard.
    settings.SetBool(kOnlyOneInstance, false);
    settings.SetLines(kDisabledChimes, {"soft/bell"});
    WindowPlacement placement;
    placement.right = 100;
    // The placement change is heard under the name "OptionsPlacement" even though the table has no
    // entry for it.
    settings.SetOptionsPlacement(placement);
    EXPECT_EQ(heard, (std::vector<std::string>{"NumberEditFirstEpisodeMinutes", "CheckBoxOnlyOne",
                                               "MemoDisabledChimeFiles", "OptionsPlacement"}));

    // A listener that removes another during a change: the removed one is not called.
    int laterCalls = 0;
    int later = 0;
    // Captures later by reference, so it removes the id assigned on the next line; being added
    // first, it runs before that listener within the same change.
    settings.AddListener([&](std::string_view) { settings.RemoveListener(later); });
    later = settings.AddListener([&](std::string_view) { ++laterCalls; });
    // With the recording listener gone, heard stays empty and only the removal behaviour is left
    // to check.
    settings.RemoveListener(id);
    heard.clear();
    settings.SetBool(kOnlyOneInstance, true);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(laterCalls, 0);
}

TEST(Settings, TextThatDoesNotParseKeepsTheCurrentValue) {
    Settings settings;
    settings.SetInt(kFirstEpisodeMinutes, 240);
    const SettingEntry& minutes = kFirstEpisodeMinutes.entry();
    const SettingEntry& tray = kTrayIconMode.entry();
    const SettingEntry& onlyOne = kOnlyOneInstance.entry();
    const SettingEntry& dockWidth = kDockWidth.entry();
    // Each refused text returns false and keeps the value in place, here the 240 set just before.
    EXPECT_FALSE(settings.SetEncoded(minutes, "three hours"));
    EXPECT_FALSE(settings.SetEncoded(tray, "7"));  // no such list entry
    EXPECT_FALSE(settings.SetEncoded(onlyOne, "maybe"));
    EXPECT_FALSE(settings.SetEncoded(dockWidth, "70000"));  // a 16-bit size
    EXPECT_EQ(settings.Int(kFirstEpisodeMinutes), 240);
    EXPECT_EQ(settings.Int(kTrayIconMode), 1);
    EXPECT_TRUE(settings.Bool(kOnlyOneInstance));

    // Puts back 180 even after a direct set.
    settings.ResetToDefaults();
    EXPECT_EQ(settings.Int(kFirstEpisodeMinutes), 180);
}

// A range holds whichever way a value comes in: set by the program or read from a hand-edited
// file. A number outside is held to the nearest end; a list position or a size outside is refused.
TEST(Settings, ARangeHoldsOnEverySetAndEveryRead) {
    const struct {
        IntKey key;
        long long given;
        long long held;  // what the setting then holds, starting from its default
    } cases[] = {
        {kFirstEpisodeMinutes, -5, 0},
        {kSubsequentMinutes, -1, 0},
        {kSubsequentEpisodeCount, -3, 0},
        {kAutoHideAlertSeconds, -8, 0},
        {kChimeVolume, -10, 0},
        {kMessageVolume, 250, 100},
        {kRandomizationPercent, 101, 100},
        {kChimeRepeats, -1, 0},
        {kChimeRepeats, 1'000'000, 100},
        {kChimeRepeats, 100, 100},
        {kVolumeCap, 140, 100},
        {kFadeInMs, -1, 0},
        {kLeadInMs, 90'000, 60'000},
        {kTrainingMinutes, 1, 5},
        {kTrainingMinutes, 45, 20},
        {kTrainingMinutes, 12, 12},
        {kFirstEpisodeMinutes, 1LL << 40, INT_MAX},  // the largest a field can show
        {kTrayIconMode, 7, 1},                       // no such list entry: stays
        {kInactiveMemoryUse, -1, 0},
        {kDockWidth, 70'000, 200},  // a 16-bit size: stays
        {kPlace, -1, kPlaceFloating},
    };
    // Two fresh Settings per case measure "held" from the defaults: kTrainingMinutes given 1
    // becomes 5, while kTrayIconMode given 7 is refused and keeps its default of 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key.control()) + " = " + std::to_string(c.given));
        Settings set;
        set.SetInt(c.key, c.given);
        EXPECT_EQ(set.Int(c.key), c.held);
        Settings read;
        // The read path gets the same number as text, as a hand-edited file would hold it.
        const bool taken = read.SetEncoded(c.key.entry(), std::to_string(c.given));
        EXPECT_EQ(read.Int(c.key), c.held);
        // SetEncoded reports taking the text only for entries that hold to the nearest end;
        // entries that refuse out-of-range text return false.
        EXPECT_EQ(taken, c.key.entry().outOfRange == OutOfRange::Hold);
    }
}

TEST(WindowPlacement, TenNumbersOrNothing) {
    // The second number is the show command (3 here), and width and height come from the last
    // four: 610-10 = 600 and 540-20 = 520.
    const auto placement = WindowPlacement::Decode("0,3,-1,-1,-8,-8,10,20,610,540");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->ShowState(), WindowPlacement::Show::Maximized);
    EXPECT_EQ(placement->Width(), 600);
    EXPECT_EQ(placement->Height(), 520);
    // Encode followed by Decode gives back the same placement.
    EXPECT_EQ(WindowPlacement::Decode(placement->Encode()), placement);
    // Refused: empty, too few, eleven numbers, a non-number and a trailing empty field.
    for (const char* bad : {"", "1,2,3", "0,1,-1,-1,-1,-1,10,20,610,540,9",
                            "0,1,-1,-1,-1,-1,a,20,610,540", "0,1,-1,-1,-1,-1,10,20,610,"}) {
        EXPECT_FALSE(WindowPlacement::Decode(bad)) << bad;
    }
    // Show commands 2, 6 and 7 read as minimized, and 1 and 5 as normal.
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

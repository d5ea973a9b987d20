#include <gtest/gtest.h>

#include "core/config/settings_manager.h"
#include "core/util/file_checks.h"
#include "settings_fakes.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

class SettingsApplyTest : public testing::Test, protected SettingsManagerHarness {
protected:
    SettingsApplyTest() { manager.SetApplyTarget(&target); }

    RecordingTarget target;
};

// The calls of ApplySettings for the default options and the given placement.
std::vector<std::string> DefaultApplyCalls(long long placement) {
    return {"ShowHideFromTaskbarBox 1",
            "ClearHotKeys",
            "UpdateMenuForPlacement " + std::to_string(placement),
            "SetIntroPanelVisible 0",
            "SetDockStretch 1",
            "SetDockMode 1",
            "SetDockingAllowed 0",
            "SetMinimizeToTray 1",
            "ApplyTaskbarRule 0",
            "CheckEpisodesFinished",
            "RecordSoundListChecks",
            "UpdateTrayIconVisibility",
            "ReAssertOnTop 1"};
}

}  // namespace

TEST_F(SettingsApplyTest, ApplyRunsItsStepsInOrderAndFollowsTheOptions) {
    manager.ApplySettings(kPlaceFloating);
    EXPECT_EQ(target.log, DefaultApplyCalls(kPlaceFloating));
    EXPECT_EQ(autostart.calls, std::vector<std::string>{"remove"});
    EXPECT_TRUE(settings.Bool("CheckBoxFirstUse"));
    EXPECT_EQ(settings.Text("EditLastVersion"), SOMNICUE_VERSION);

    target.log.clear();
    settings.SetBool("CheckBoxStartWindows", true);
    settings.SetInt("ComboBoxWhenShowTrayIcon", kTrayNever);
    settings.SetBool("CheckBoxHideIntroPanel", false);
    settings.SetBool("CheckBox_FullSizeDock", false);
    settings.SetInt("ComboBox_DockMode", 0);
    settings.SetBool("CheckBoxAllowDocking", true);
    settings.SetBool("CheckBoxHideFromTaskbar", true);
    manager.ApplySettings(kPlaceLeft);
    EXPECT_EQ(
        target.log,
        (std::vector<std::string>{
            "ShowHideFromTaskbarBox 0", "ClearHotKeys", "UpdateMenuForPlacement 0",
            "SetIntroPanelVisible 1", "SetDockStretch 0", "SetDockMode 0", "SetDockingAllowed 1",
            "SetMinimizeToTray 0", "ApplyTaskbarRule 1", "CheckEpisodesFinished",
            "RecordSoundListChecks", "UpdateTrayIconVisibility", "ReAssertOnTop 1"}));
    EXPECT_EQ(autostart.calls.back(), std::string("install ") + kExecutable);
}

TEST_F(SettingsApplyTest, LoadSettingsReadsThenAppliesThenPlaces) {
    WriteFile(folders.settingsFile, "[MainForm.rsPropSaver]\nPlace=1\nLastPlace=3\n");
    manager.LoadSettings();
    std::vector<std::string> expected = {"RecordFloatRect", "SetLoadingSettings 1",
                                         "RestoreWindowValues 3", "ShowHideFromTaskbarBox 1"};
    for (const std::string& call : DefaultApplyCalls(kPlaceTop)) {
        expected.push_back(call);
    }
    expected.insert(expected.end(),
                    {"SetPlacement 1", "SetLoadingSettings 0", "FitFormToDesktopLoosely"});
    EXPECT_EQ(target.log, expected);

    // Without "Place" in the file the window keeps the placement it has.
    target.log.clear();
    target.placement = kPlaceRight;
    WriteFile(folders.settingsFile, "[MainForm.rsPropSaver]\n");
    manager.LoadSettings();
    EXPECT_NE(std::find(target.log.begin(), target.log.end(), "SetPlacement 2"), target.log.end());
}

TEST_F(SettingsApplyTest, QuietLoadOnlySetsValues) {
    WriteFile(folders.settingsFile,
              "[OptionsForm.rsPropSaver]\nComboBoxWhenShowTrayIcon.ItemIndex=2\n");
    manager.LoadSettingsQuietly();
    EXPECT_EQ(target.log,
              (std::vector<std::string>{"SetLoadingSettings 1", "ShowHideFromTaskbarBox 0",
                                        "SetLoadingSettings 0"}));
    EXPECT_TRUE(autostart.calls.empty());
}

TEST_F(SettingsApplyTest, SaveStoresTheWindowStateAndTheDialogPlacement) {
    FakeDialog dialog;
    dialog.current = *WindowPlacement::Decode("0,3,-1,-1,-8,-8,10,20,610,540");
    manager.SetDialogPlacement(&dialog);
    target.hidden = true;
    target.floatLeft = 33;
    target.lastPlace = kPlaceBottom;
    manager.SaveSettings();
    const std::string text = ReadFile(folders.settingsFile);
    for (const char* line :
         {"\nCheckBoxWasMinimized.Checked=True\n", "\nFloatLeft=33\n", "\nLastPlace=3\n",
          "\nFormPlacement=0,3,-1,-1,-8,-8,10,20,610,540\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    // The next load hands the placement back to the dialog.
    Settings other;
    SettingsManager reader(other, folders, messages, autostart, kExecutable);
    FakeDialog reopened;
    reader.SetDialogPlacement(&reopened);
    reader.LoadSettingsQuietly();
    EXPECT_EQ(reopened.restored, dialog.current);
    EXPECT_TRUE(other.Bool("CheckBoxWasMinimized"));
}

TEST_F(SettingsApplyTest, SaveAsWritesOnlyTheChosenFile) {
    FakeChooser chooser;
    EXPECT_FALSE(manager.SaveSettingsAs());  // no chooser yet
    manager.SetFileChooser(&chooser);
    EXPECT_FALSE(manager.SaveSettingsAs());  // cancelled
    chooser.answer = dir.path() + "backup.txt";
    EXPECT_TRUE(manager.SaveSettingsAs());

    EXPECT_TRUE(KO_FileExists(dir.path() + "backup.ini"));
    EXPECT_FALSE(KO_FileExists(dir.path() + "backup.txt"));
    EXPECT_FALSE(KO_FileExists(folders.settingsFile));
    EXPECT_EQ(folders.settingsFile, dir.path() + "Somnicue.ini");
    ASSERT_EQ(chooser.requests.size(), 2u);
    const FileDialogRequest& request = chooser.requests[1];
    EXPECT_EQ(request.title, "Save a copy of your currents settings to..");
    EXPECT_EQ(request.initialFolder, dir.path() + "Settings");
    EXPECT_EQ(request.defaultExtension, "ini");
    EXPECT_EQ(request.filters.front().label, "INI Settings Files (*.ini)");
    EXPECT_FALSE(request.confirmOverwrite);
}

TEST_F(SettingsApplyTest, LoadFromReadsTheChosenFileAndApplies) {
    FakeChooser chooser;
    manager.SetFileChooser(&chooser);
    EXPECT_FALSE(manager.LoadSettingsFrom());
    EXPECT_TRUE(target.log.empty());

    // A name that does not exist changes no value but still applies.
    settings.SetInt("NumberEditHowManyTimesChime", 3);
    chooser.answer = dir.path() + "nothing.ini";
    EXPECT_TRUE(manager.LoadSettingsFrom());
    EXPECT_EQ(settings.Int("NumberEditHowManyTimesChime"), 3);
    EXPECT_FALSE(target.log.empty());
    EXPECT_TRUE(messages.shown.empty());

    WriteFile(dir.path() + "friend.ini",
              "[OptionsForm.rsPropSaver]\nNumberEditHowManyTimesChime.Value=5\n");
    chooser.answer = dir.path() + "friend.txt";
    EXPECT_TRUE(manager.LoadSettingsFrom());
    EXPECT_EQ(settings.Int("NumberEditHowManyTimesChime"), 5);
    EXPECT_EQ(chooser.requests.back().title, "Load settings file from..");
    EXPECT_EQ(folders.settingsFile, dir.path() + "Somnicue.ini");
}

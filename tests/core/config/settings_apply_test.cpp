/*
 * Drives SettingsManager through a harness of fake settings, folders, messages and autostart,
 * checking what apply, load, quiet load, save, save-as and load-from do and in which order. The
 * fake window and the followers write each call into one shared log, so the tests compare exact
 * call sequences; a follower's entry carries the placement it was given and "(loading)" while a
 * load runs. Dialog and file-chooser fakes stand in for the placement and file prompts.
 */
#include <gtest/gtest.h>

#include "core/config/settings_manager.h"
#include "core/util/file_checks.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

// A window and two followers (the night first, then the window) as the program has them.
class SettingsApplyTest : public testing::Test, protected SettingsManagerHarness {
protected:
    // Registration order is notification order: night before view, as every log expectation
    // assumes.
    SettingsApplyTest() {
        manager.SetWindowPlace(&window);
        manager.AddFollower(&night);
        manager.AddFollower(&view);
    }

    // Declared before the fakes that hold a reference to it, so it is built first.
    std::vector<std::string> log;
    FakeWindowPlace window{manager, log};
    RecordingFollower night{manager, log, "night"};
    RecordingFollower view{manager, log, "view"};
};

}  // namespace

TEST_F(SettingsApplyTest, ApplyWritesTheAutostartEntryAndTellsTheFollowersInOrder) {
    // With start-at-login off, applying removes the autostart entry, marks first use and stores
    // the running version.
    manager.ApplySettings(kPlaceFloating);
    EXPECT_EQ(log, (std::vector<std::string>{"night 4", "view 4"}));
    EXPECT_EQ(autostart.calls, std::vector<std::string>{"remove"});
    EXPECT_TRUE(settings.Bool(kFirstUse));
    EXPECT_EQ(settings.Text(kLastVersion), SOMNICUE_VERSION);

    log.clear();
    // Once removed, night hears nothing, and enabling start-at-login installs the entry with the
    // executable path.
    settings.SetBool(kStartAtLogin, true);
    manager.RemoveFollower(&night);
    manager.ApplySettings(kPlaceLeft);
    EXPECT_EQ(log, std::vector<std::string>{"view 0"});
    EXPECT_EQ(autostart.calls.back(), std::string("install ") + kExecutable);
}

TEST_F(SettingsApplyTest, LoadSettingsRecordsReadsRestoresThenApplies) {
    // Place=1 reaches the followers and LastPlace=3 the window's restore.
    WriteFile(folders.settingsFile, "[MainForm.rsPropSaver]\nPlace=1\nLastPlace=3\n");
    manager.LoadSettings();
    // Load records the window's place first, restores it, then tells the followers while flagged
    // as loading; the flag is cleared afterwards.
    EXPECT_EQ(log, (std::vector<std::string>{"RecordWindowPlace",
                                             "RestoreWindowPlace LastPlace=3 (loading)",
                                             "night 1 (loading)", "view 1 (loading)"}));
    EXPECT_FALSE(manager.IsLoading());

    // Without "Place" in the file the window keeps the placement it has.
    log.clear();
    // With no "Place" in the file, the followers get the window's current placement, logged here
    // as 2.
    window.placement = kPlaceRight;
    WriteFile(folders.settingsFile, "[MainForm.rsPropSaver]\n");
    manager.LoadSettings();
    EXPECT_EQ(log.back(), "view 2 (loading)");
}

TEST_F(SettingsApplyTest, QuietLoadOnlySetsValues) {
    WriteFile(folders.settingsFile,
              "[OptionsForm.rsPropSaver]\nComboBoxWhenShowTrayIcon.ItemIndex=2\n");
    // A quiet load only stores values: item index 2 becomes kTrayNever, with no window, follower
    // or autostart call.
    manager.LoadSettingsQuietly();
    EXPECT_EQ(settings.Int(kTrayIconMode), kTrayNever);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(autostart.calls.empty());
    EXPECT_FALSE(manager.IsLoading());
}

TEST_F(SettingsApplyTest, SaveStoresTheWindowStateAndTheDialogPlacement) {
    FakeDialog dialog;
    // The placement text is decoded here and must be written back unchanged as FormPlacement.
    dialog.current = *WindowPlacement::Decode("0,3,-1,-1,-8,-8,10,20,610,540");
    manager.SetDialogPlacement(&dialog);
    window.hidden = true;
    window.floatLeft = 33;
    window.placement = kPlaceTop;
    settings.SetInt(kLastPlace, kPlaceBottom);
    // Saving calls the window once, to record its place; the hidden window becomes
    // WasMinimized=True and the top placement Place=1.
    manager.SaveSettings();
    EXPECT_EQ(log, std::vector<std::string>{"RecordWindowPlace"});
    const std::string text = ReadFile(folders.settingsFile);
    for (const char* line :
         {"\nCheckBoxWasMinimized.Checked=True\n", "\nFloatLeft=33\n", "\nPlace=1\n",
          "\nLastPlace=3\n", "\nFormPlacement=0,3,-1,-1,-8,-8,10,20,610,540\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    // The next load hands the placement back to the dialog.
    Settings other;
    SettingsManager reader(other, folders, messages, autostart, kExecutable);
    FakeDialog reopened;
    reader.SetDialogPlacement(&reopened);
    reader.LoadSettingsQuietly();
    EXPECT_EQ(reopened.restored, dialog.current);
    EXPECT_TRUE(other.Bool(kWasMinimized));
}

TEST_F(SettingsApplyTest, SaveAsWritesOnlyTheChosenFile) {
    FakeChooser chooser;
    // Without a chooser there is nothing to ask; with one but no answer set, the call counts as
    // cancelled.
    EXPECT_FALSE(manager.SaveSettingsAs());  // no chooser yet
    manager.SetFileChooser(&chooser);
    EXPECT_FALSE(manager.SaveSettingsAs());  // cancelled
    // A .txt answer is saved as .ini, and the regular settings file is neither written nor
    // repointed.
    chooser.answer = dir.path() + "backup.txt";
    EXPECT_TRUE(manager.SaveSettingsAs());

    EXPECT_TRUE(FileExists(dir.path() + "backup.ini"));
    EXPECT_FALSE(FileExists(dir.path() + "backup.txt"));
    EXPECT_FALSE(FileExists(folders.settingsFile));
    EXPECT_EQ(folders.settingsFile, dir.path() + "Somnicue.ini");
    // Two requests: the cancelled one and this one, whose fields are checked as the prompt shows
    // them.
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
    // With no answer, nothing is read or applied.
    EXPECT_FALSE(manager.LoadSettingsFrom());
    EXPECT_TRUE(log.empty());

    // A name that does not exist changes no value but still applies.
    settings.SetInt(kChimeRepeats, 3);
    chooser.answer = dir.path() + "nothing.ini";
    EXPECT_TRUE(manager.LoadSettingsFrom());
    EXPECT_EQ(settings.Int(kChimeRepeats), 3);
    EXPECT_FALSE(log.empty());
    EXPECT_TRUE(messages.shown.empty());

    WriteFile(dir.path() + "friend.ini",
              "[OptionsForm.rsPropSaver]\nNumberEditHowManyTimesChime.Value=5\n");
    // As in save-as, the chosen name's extension becomes .ini, so friend.ini is read, and the
    // regular settings path stays put.
    chooser.answer = dir.path() + "friend.txt";
    EXPECT_TRUE(manager.LoadSettingsFrom());
    EXPECT_EQ(settings.Int(kChimeRepeats), 5);
    EXPECT_EQ(chooser.requests.back().title, "Load settings file from..");
    EXPECT_EQ(folders.settingsFile, dir.path() + "Somnicue.ini");
}

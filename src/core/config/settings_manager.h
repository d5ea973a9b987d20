#pragma once

#include <string>
#include <vector>

#include "core/config/app_folders.h"
#include "core/config/ini_file.h"
#include "core/config/settings.h"
#include "core/config/settings_ports.h"

// Saves the settings to their INI file, loads them back, and makes the running program follow them.
//
// The file has two sections, "MainForm.rsPropSaver" (the main-window values) and
// "OptionsForm.rsPropSaver" (the options and "FormPlacement"); every setting is written at every
// save. Keys and sections found in the file that the program does not know are kept and written
// back, so a file shared with a newer version loses nothing. The file is replaced atomically.
class SettingsManager {
public:
    SettingsManager(Settings& settings, AppFolders& folders, UserMessages& messages,
                    AutostartEntry& autostart, std::string executablePath);

    // Optional collaborators; until they are set, the manager works without them.
    // nullptr: no window place is recorded and the stored one is kept.
    void SetWindowPlace(WindowPlaceStore* window);
    void SetFileChooser(SettingsFileChooser* chooser);  // nullptr: Save As / Load From answer false
    void SetDialogPlacement(DialogPlacement* dialog);   // nullptr: the stored placement is kept
    // The parts told at every apply, in the order they were added.
    void AddFollower(SettingsFollower* follower);
    void RemoveFollower(SettingsFollower* follower);

    // True while a load runs: queued sounds wait and the window records no place meanwhile.
    bool IsLoading() const { return loading_; }

    // Writes every setting to folders.settingsFile. On failure shows "ERROR: settings could not be
    // saved (<file>): <reason>" and goes on; the old file stays whole. Always true.
    bool SaveSettings();
    // The first read at start-up: values only, nothing applied, no message. Always true.
    bool LoadSettingsQuietly();
    // Reads folders.settingsFile, then ApplySettings. A missing file changes no value and shows
    // nothing; a file that cannot be read shows "ERROR: settings could not be loaded (<file>):
    // <reason>", and the current values are applied. Such a file is the user's and is never
    // overwritten: the next save first moves it aside to <file>.bak (and saves nothing when that
    // fails). Always true.
    bool LoadSettings();
    // Makes the running program follow the current values: writes or removes the autostart entry,
    // records CheckBoxFirstUse and EditLastVersion, then tells every follower in its order.
    void ApplySettings(long long placement);
    // Asks for a file and saves a copy there (its extension becomes ".ini"); the default file is
    // not written. False when the user cancels.
    bool SaveSettingsAs();
    // Asks for a file and loads it (its extension becomes ".ini") as LoadSettings does; the values
    // reach the default file at its next save. False when the user cancels.
    bool LoadSettingsFrom();

    // The dialogs' requests, exposed for the file chooser's tests.
    FileDialogRequest SaveAsRequest() const;
    FileDialogRequest LoadFromRequest() const;

private:
    // Reads the file into the store and the store into the settings. Answers false with a reason
    // when the file exists but cannot be read.
    bool ReadFileIntoSettings(std::string& error);
    // Before a save over a file that could not be read: moves it to <file>.bak.
    bool KeepUnreadFile(std::string& error);

    Settings& settings_;
    AppFolders& folders_;
    UserMessages& messages_;
    AutostartEntry& autostart_;
    std::string executablePath_;
    WindowPlaceStore* window_ = nullptr;
    std::vector<SettingsFollower*> followers_;
    bool loading_ = false;
    // The settings file whose load failed although it exists; empty when there is none.
    std::string unreadFile_;
    SettingsFileChooser* chooser_ = nullptr;
    DialogPlacement* dialog_ = nullptr;
    IniFile store_;  // the last file read, into which every save writes its values
};

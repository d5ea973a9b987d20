/*
 * Test doubles for the configuration code. Each fake implements one port interface, records what
 * it is asked in public vectors or fields, and answers with values the test sets beforehand.
 * RecordingTarget stands in for the main window while settings are applied, and writes each call
 * as a text line so a test can compare the whole sequence at once. SettingsManagerHarness builds a
 * real SettingsManager over a temporary folder, wired to the message and autostart fakes, for test
 * fixtures to inherit.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/config/app_folders.h"
#include "core/config/settings_apply_target.h"
#include "core/config/settings_manager.h"
#include "core/config/settings_ports.h"
#include "support/temp_dir.h"

struct FakeMessages : UserMessages {
    void ShowUserMessage(const std::string& text) override { shown.push_back(text); }
    // Every message text in the order it was shown; tests check that it is empty to prove no error
    // reached the user.
    std::vector<std::string> shown;
};

struct FakeAutostart : AutostartEntry {
    // Always reports success, so the code under test never sees a failed autostart change; the log
    // reads like "install <path>" or "remove".
    bool Install(const std::string& path) override {
        calls.push_back("install " + path);
        return true;
    }
    bool Remove() override {
        calls.push_back("remove");
        return true;
    }
    std::vector<std::string> calls;
};

struct FakeChooser : SettingsFileChooser {
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        // Both dialogs hand back the same answer, and leaving it empty plays a cancelled dialog.
        return answer;
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<FileDialogRequest> requests;
};

struct FakeDialog : DialogPlacement {
    WindowPlacement CurrentPlacement() const override { return current; }
    void RestorePlacement(const WindowPlacement& placement) override { restored = placement; }
    WindowPlacement current;
    // Stays empty until RestorePlacement runs, so a test can tell no restore apart from a restore
    // of a default placement.
    std::optional<WindowPlacement> restored;
};

// Writes down every call with its argument, in order, and plays a main window with fixed values.
struct RecordingTarget : SettingsApplyTarget {
    void RecordFloatRect(Settings& settings) override {
        log.push_back("RecordFloatRect");
        settings.SetInt("FloatLeft", floatLeft);
    }
    void StoreWindowValues(Settings& settings) override {
        log.push_back("StoreWindowValues");
        settings.SetInt("LastPlace", lastPlace);
    }
    // The two queries only return the fields below and add nothing to the log.
    bool IsWindowHidden() const override { return hidden; }
    long long CurrentPlacement() const override { return placement; }
    void RestoreWindowValues(const Settings& settings) override {
        // Logs the LastPlace value read back, so a test sees which stored value the restore
        // received.
        log.push_back("RestoreWindowValues " + std::to_string(settings.Int("LastPlace")));
    }
    void SetPlacement(long long p) override { Log("SetPlacement", p); }
    void FitFormToDesktopLoosely() override { log.push_back("FitFormToDesktopLoosely"); }
    void SetLoadingSettings(bool loading) override { Log("SetLoadingSettings", loading); }
    void ShowHideFromTaskbarBox(bool visible) override { Log("ShowHideFromTaskbarBox", visible); }
    void ClearHotKeys() override { log.push_back("ClearHotKeys"); }
    void UpdateMenuForPlacement(long long p) override { Log("UpdateMenuForPlacement", p); }
    void SetIntroPanelVisible(bool visible) override { Log("SetIntroPanelVisible", visible); }
    void SetDockStretch(bool full) override { Log("SetDockStretch", full); }
    void SetDockMode(long long mode) override { Log("SetDockMode", mode); }
    void SetDockingAllowed(bool allowed) override { Log("SetDockingAllowed", allowed); }
    void SetMinimizeToTray(bool minimize) override { Log("SetMinimizeToTray", minimize); }
    void ApplyTaskbarRule(bool hide) override { Log("ApplyTaskbarRule", hide); }
    void CheckEpisodesFinished() override { log.push_back("CheckEpisodesFinished"); }
    void RecordSoundListChecks() override { log.push_back("RecordSoundListChecks"); }
    void UpdateTrayIconVisibility() override { log.push_back("UpdateTrayIconVisibility"); }
    void ReAssertOnTop(bool force) override { Log("ReAssertOnTop", force); }

    // Formats as name, space, number; a bool argument widens to 0 or 1, so SetDockStretch(true)
    // logs "SetDockStretch 1".
    void Log(const std::string& name, long long value) {
        log.push_back(name + " " + std::to_string(value));
    }

    std::vector<std::string> log;
    bool hidden = false;
    long long placement = kPlaceFloating;
    long long floatLeft = 0;
    long long lastPlace = kPlaceRight;
};

// A settings manager over a temporary configuration folder, with fake messages and autostart.
struct SettingsManagerHarness {
    // Every member the manager refers to is declared before it, so those members are built first.
    // The folders are filled in only in the body, after the manager exists, and tests later change
    // folders.settingsFile and expect the manager to use the new path.
    SettingsManagerHarness() : manager(settings, folders, messages, autostart, kExecutable) {
        folders.dataFolder = dir.path();
        // dir.path() ends in a separator, which this plain string concatenation depends on.
        folders.settingsFolder = dir.path() + "Settings";
        UseDefaultSettingsFile(folders);
    }

    static constexpr const char* kExecutable = "/opt/somnicue/somnicue";

    TempDir dir;
    AppFolders folders;
    Settings settings;
    FakeMessages messages;
    FakeAutostart autostart;
    SettingsManager manager;
};

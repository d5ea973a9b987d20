/*
 * Fakes for the settings manager's ports, each recording what it was asked and answering with
 * values the test sets. FakeWindowPlace and RecordingFollower share one log vector and tag each
 * entry with whether the manager was loading at the time. This lets a test check the order of
 * placement calls against followers across a load. SettingsManagerHarness wires a real manager to
 * a temporary folder and these fakes.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/config/app_folders.h"
#include "core/config/settings_manager.h"
#include "core/config/settings_ports.h"
#include "support/temp_dir.h"

struct FakeMessages : UserMessages {
    void ShowUserMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

struct FakeAutostart : AutostartEntry {
    // Always reports success, so the manager's failure handling is never reached through this
    // fake.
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
    // Save and open share one `answer` and one request list, so a test sees both kinds of request
    // in the order they were made.
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
        requests.push_back(request);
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
    std::optional<WindowPlacement> restored;
};

// Plays a main window with fixed values and writes down, in one log shared with a follower,
// every call together with whether the manager was loading at the time.
struct FakeWindowPlace : WindowPlaceStore {
    explicit FakeWindowPlace(const SettingsManager& manager, std::vector<std::string>& log)
        : manager(manager), log(log) {}
    void RecordWindowPlace(Settings& settings) override {
        Log("RecordWindowPlace");
        // Writes the fake's fixed values straight into the settings, as a real window's position
        // would be recorded.
        settings.SetInt(kFloatLeft, floatLeft);
        settings.SetInt(kPlace, placement);
    }
    bool IsWindowHidden() const override { return hidden; }
    void RestoreWindowPlace(const Settings& settings) override {
        Log("RestoreWindowPlace LastPlace=" + std::to_string(settings.Int(kLastPlace)));
    }
    void Log(const std::string& call) {
        // The loading flag is read from the manager at the moment of each call, so the manager
        // must outlive this fake.
        log.push_back(call + (manager.IsLoading() ? " (loading)" : ""));
    }

    const SettingsManager& manager;
    std::vector<std::string>& log;
    bool hidden = false;
    long long placement = kPlaceFloating;
    long long floatLeft = 0;
};

// Writes down each apply with its placement and whether the manager was loading.
struct RecordingFollower : SettingsFollower {
    RecordingFollower(const SettingsManager& manager, std::vector<std::string>& log,
                      std::string name)
        : manager(manager), log(log), name(std::move(name)) {}
    void FollowSettings(long long placement) override {
        // An entry reads like "dialog 2 (loading)" for a follower named dialog that was given
        // placement 2 during a load.
        log.push_back(name + " " + std::to_string(placement) +
                      (manager.IsLoading() ? " (loading)" : ""));
    }

    const SettingsManager& manager;
    std::vector<std::string>& log;
    std::string name;
};

// A settings manager over a temporary configuration folder, with fake messages and autostart.
struct SettingsManagerHarness {
    // The manager receives `folders` before its paths are set, because members are built in
    // declaration order; the paths are filled in here, before the default settings file is chosen.
    SettingsManagerHarness() : manager(settings, folders, messages, autostart, kExecutable) {
        folders.dataFolder = dir.path();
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

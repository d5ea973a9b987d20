#include "core/config/settings_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/config/atomic_file.h"
#include "version.h"

namespace {

const std::vector<FileTypeFilter> kSettingsFilters = {
    {"INI Settings Files (*.ini)", "*.ini"},
    {"All Files (*.*)", "*"},
};

bool PathExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Sets a flag for as long as it lives, however the scope is left.
class FlagWhile {
public:
    explicit FlagWhile(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagWhile() { flag_ = false; }
    FlagWhile(const FlagWhile&) = delete;
    FlagWhile& operator=(const FlagWhile&) = delete;

private:
    bool& flag_;
};

}  // namespace

SettingsManager::SettingsManager(Settings& settings, AppFolders& folders, UserMessages& messages,
                                 AutostartEntry& autostart, std::string executablePath)
    : settings_(settings),
      folders_(folders),
      messages_(messages),
      autostart_(autostart),
      executablePath_(std::move(executablePath)) {}

void SettingsManager::SetWindowPlace(WindowPlaceStore* window) {
    window_ = window;
}

void SettingsManager::AddFollower(SettingsFollower* follower) {
    followers_.push_back(follower);
}

void SettingsManager::RemoveFollower(SettingsFollower* follower) {
    std::erase(followers_, follower);
}

void SettingsManager::SetFileChooser(SettingsFileChooser* chooser) {
    chooser_ = chooser;
}

void SettingsManager::SetDialogPlacement(DialogPlacement* dialog) {
    dialog_ = dialog;
}

bool SettingsManager::KeepUnreadFile(std::string& error) {
    if (unreadFile_.empty() || unreadFile_ != folders_.settingsFile) {
        return true;
    }
    const std::string kept = unreadFile_ + ".bak";
    // A rename keeps the file exactly as the user left it, also one this program cannot read.
    if (std::rename(unreadFile_.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
        error = "the settings file that could not be loaded cannot be kept as " + kept + ": " +
                std::strerror(errno) + "; it is left unchanged";
        return false;
    }
    unreadFile_.clear();
    return true;
}

bool SettingsManager::SaveSettings() {
    std::string error;
    bool saved = false;
    try {
        if (window_ != nullptr) {
            window_->RecordWindowPlace(settings_);
            settings_.SetBool(kWasMinimized, window_->IsWindowHidden());
        }
        if (dialog_ != nullptr) {
            settings_.SetOptionsPlacement(dialog_->CurrentPlacement());
        }
        for (const SettingEntry& entry : SettingsTable()) {
            store_.SetValue(SectionName(entry.section), entry.key, settings_.Encoded(entry));
        }
        store_.SetValue(kOptionsWindowSection, kOptionsPlacementKey,
                        settings_.OptionsPlacement().Encode());
        const std::string text = store_.Serialize({kMainWindowSection, kOptionsWindowSection});
        saved = KeepUnreadFile(error) && WriteFileAtomically(folders_.settingsFile, text, error);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    if (!saved) {
        messages_.ShowUserMessage("ERROR: settings could not be saved (" + folders_.settingsFile +
                                  "): " + error);
    }
    return true;
}

bool SettingsManager::ReadFileIntoSettings(std::string& error) {
    std::string text;
    if (!ReadWholeFile(folders_.settingsFile, text, error)) {
        // Nothing is read, so no value changes. The store keeps what it held, so keys of a newer
        // version read earlier are still written back. A settings file that does not exist yet is
        // the normal first start, not an error.
        return !PathExists(folders_.settingsFile);
    }
    store_ = IniFile::Parse(text);
    text.clear();
    for (const SettingEntry& entry : SettingsTable()) {
        if (const std::string* value = store_.Value(SectionName(entry.section), entry.key)) {
            // A value that does not parse keeps the current one.
            settings_.SetEncoded(entry, *value);
        }
    }
    if (const std::string* value = store_.Value(kOptionsWindowSection, kOptionsPlacementKey)) {
        if (const auto placement = WindowPlacement::Decode(*value)) {
            settings_.SetOptionsPlacement(*placement);
            if (dialog_ != nullptr) {
                dialog_->RestorePlacement(*placement);
            }
        }
    }
    return true;
}

bool SettingsManager::LoadSettingsQuietly() {
    const FlagWhile loading(loading_);
    try {
        std::string ignored;
        ReadFileIntoSettings(ignored);
    } catch (const std::exception&) {
        // The full load that follows reports what is wrong with the file.
    }
    return true;
}

bool SettingsManager::LoadSettings() {
    // The place the window has now stays when the file holds none.
    if (window_ != nullptr) {
        window_->RecordWindowPlace(settings_);
    }
    const FlagWhile loading(loading_);
    std::string error;
    bool loaded = false;
    try {
        loaded = ReadFileIntoSettings(error);
        if (window_ != nullptr) {
            window_->RestoreWindowPlace(settings_);
        }
    } catch (const std::exception& failure) {
        error = failure.what();
        loaded = false;
    }
    if (loaded) {
        if (unreadFile_ == folders_.settingsFile) {
            unreadFile_.clear();  // readable again (the user mended it)
        }
    } else {
        // The file exists (a missing one loads fine): it is the user's, and a save of the values
        // in use now must not replace it.
        unreadFile_ = folders_.settingsFile;
        messages_.ShowUserMessage("ERROR: settings could not be loaded (" + folders_.settingsFile +
                                  "): " + error + "\nThe file is kept: before settings are " +
                                  "saved it is moved aside to " + unreadFile_ + ".bak.");
    }
    ApplySettings(settings_.Int(kPlace));
    return true;
}

void SettingsManager::ApplySettings(long long placement) {
    // Start with the system: written when checked, removed when not, at every apply. A failure
    // changes nothing else.
    if (settings_.Bool(kStartAtLogin)) {
        autostart_.Install(executablePath_);
    } else {
        autostart_.Remove();
    }
    settings_.SetBool(kFirstUse, true);
    settings_.SetText(kLastVersion, SOMNICUE_VERSION);
    // A copy: a follower may add or remove followers.
    const std::vector<SettingsFollower*> followers = followers_;
    for (SettingsFollower* follower : followers) {
        follower->FollowSettings(placement);
    }
}

FileDialogRequest SettingsManager::SaveAsRequest() const {
    return {"Save a copy of your currents settings to..", kSettingsFilters, "ini",
            folders_.settingsFolder, false};
}

FileDialogRequest SettingsManager::LoadFromRequest() const {
    return {"Load settings file from..", kSettingsFilters, "ini", folders_.settingsFolder, false};
}

bool SettingsManager::SaveSettingsAs() {
    if (chooser_ == nullptr) {
        return false;
    }
    const auto chosen = chooser_->ChooseSaveFile(SaveAsRequest());
    if (!chosen || chosen->empty()) {
        return false;
    }
    SetSettingsFile(folders_, *chosen);
    SaveSettings();
    UseDefaultSettingsFile(folders_);
    return true;
}

bool SettingsManager::LoadSettingsFrom() {
    if (chooser_ == nullptr) {
        return false;
    }
    const auto chosen = chooser_->ChooseOpenFile(LoadFromRequest());
    if (!chosen || chosen->empty()) {
        return false;
    }
    SetSettingsFile(folders_, *chosen);
    LoadSettings();
    UseDefaultSettingsFile(folders_);
    return true;
}

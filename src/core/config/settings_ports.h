#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/config/window_placement.h"

class Settings;

// The small interfaces through which the settings code reaches the user, the desktop and the parts
// of the program that follow the options.

// Shows a plain message with an OK button (the main window lowers itself from the on-top band
// while it is open).
class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void ShowUserMessage(const std::string& text) = 0;
};

// One entry of a file dialog's type list. label is shown ("All Files (*.*)"); pattern is the Linux
// glob the dialog filters with ("*").
struct FileTypeFilter {
    std::string label;
    std::string pattern;
};

// What a Save As / Load From dialog should look like.
struct FileDialogRequest {
    std::string title;
    std::vector<FileTypeFilter> filters;
    std::string defaultExtension;  // "ini", appended when the user types a name without one
    std::string initialFolder;
    bool confirmOverwrite = false;  // Save As replaces an existing file without asking
};

// Asks the user for a file. nullopt when the user cancels.
class SettingsFileChooser {
public:
    virtual ~SettingsFileChooser() = default;
    virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) = 0;
};

// The options dialog's window placement, read at every save and restored at every load.
class DialogPlacement {
public:
    virtual ~DialogPlacement() = default;
    virtual WindowPlacement CurrentPlacement() const = 0;
    virtual void RestorePlacement(const WindowPlacement& placement) = 0;
};

// The entry that starts the program when the user logs in. Failures answer false; callers may
// ignore them.
class AutostartEntry {
public:
    virtual ~AutostartEntry() = default;
    // Writes (or rewrites) the entry so that it starts executablePath.
    virtual bool Install(const std::string& executablePath) = 0;
    // Removes the entry; true also when there was none.
    virtual bool Remove() = 0;
};

// The main window's place, saved with the settings and restored when they are loaded.
class WindowPlaceStore {
public:
    virtual ~WindowPlaceStore() = default;
    // Before a save or a load: where the window is now goes into the settings (Place and the
    // floating rectangle FloatLeft, FloatTop, FloatWidth, FloatHeight).
    virtual void RecordWindowPlace(Settings& settings) = 0;
    // Whether the window is hidden now (saved as CheckBoxWasMinimized).
    virtual bool IsWindowHidden() const = 0;
    // After a load: the window takes the stored rectangle, and one lying more than 20 pixels
    // outside the desktop is pulled back.
    virtual void RestoreWindowPlace(const Settings& settings) = 0;
};

// A part of the program that acts on the options when they are applied (Accept, Apply and every
// full load). Everything else reads the settings at the moment of use and needs no apply step.
class SettingsFollower {
public:
    virtual ~SettingsFollower() = default;
    // placement: where the main window is (kPlaceLeft..kPlaceFloating).
    virtual void FollowSettings(long long placement) = 0;
};

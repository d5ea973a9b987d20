#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "gui/options/settings_file_dialogs.h"
#include "gui/options/sound_list_widget.h"

class OptionsBinding;
class Settings;
class SettingsManager;
class SoundLists;
class OptionsWindow;

// What the options dialog's commands do: opening it (saving the settings and rescanning the sound
// lists first), Accept, Apply, Cancel, the settings file commands, "Play this file", the log and
// the help and mixer buttons. It binds the dialog's controls to the settings and its sound list
// views to the sound lists.
class OptionsController : public QObject {
    Q_OBJECT

public:
    // The main window's side of the commands; an empty hook does nothing.
    struct Hooks {
        std::function<long long()> currentPlacement;  // where the main window is docked
        std::function<void()> clearOperationsLog;
        std::function<void()> openVolumeMixer;  // the mixer and the test sound
        std::function<void(const std::string& topic)> openHelp;
    };

    OptionsController(OptionsWindow& form, Settings& settings, SettingsManager& manager,
                      SoundLists& soundLists, Hooks hooks);
    ~OptionsController() override;

    // "Edit Options": nothing when the dialog is already visible.
    void Open();

private:
    void Accept();
    void Apply();
    void Cancel();
    long long CurrentPlacement() const;

    OptionsWindow& form_;
    Settings& settings_;
    SettingsManager& manager_;
    SoundLists& soundLists_;
    Hooks hooks_;
    OptionsBinding* binding_;
    SoundListWidget chimeView_;
    SoundListWidget messageView_;
    SettingsFileDialogs fileDialogs_;
};

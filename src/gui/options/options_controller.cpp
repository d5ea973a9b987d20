/*
 * Wires the options dialog's command signals to the settings manager, the sound lists and the main
 * window's hooks, and builds the binding that ties the controls to the settings. The constructor
 * hands the sound list views, the binding (as the dialog placement) and the file dialogs to the
 * sound lists and the manager, and the destructor takes them back. Open saves the settings as the
 * point Cancel reloads. Apply applies the live settings, Accept saves and applies them, and Cancel
 * reloads them.
 */
#include "gui/options/options_controller.h"

#include "core/config/settings.h"
#include "core/config/settings_manager.h"
#include "core/engine/episode_playback.h"
#include "core/sound/sound_lists.h"
#include "gui/options/options_binding.h"
#include "gui/options/options_window.h"

// The form is the Qt parent, so the controller is deleted with the dialog, and the lambda
// connections made below end with it.
OptionsController::OptionsController(OptionsWindow& form, Settings& settings,
                                     SettingsManager& manager, SoundLists& soundLists, Hooks hooks)
    : QObject(&form),
      form_(form),
      settings_(settings),
      manager_(manager),
      soundLists_(soundLists),
      hooks_(std::move(hooks)),
      binding_(new OptionsBinding(form, settings)),
      chimeView_(form.ListViewChimes()),
      messageView_(form.ListViewMessages()),
      fileDialogs_(&form) {
    soundLists.SetListViews(&chimeView_, &messageView_);
    // The dialog may be made after the settings were loaded: it takes its stored place now.
    binding_->RestorePlacement(settings.OptionsPlacement());
    manager.SetDialogPlacement(binding_);
    manager.SetFileChooser(&fileDialogs_);

    connect(&form, &OptionsWindow::acceptRequested, this, &OptionsController::Accept);
    connect(&form, &OptionsWindow::applyRequested, this, &OptionsController::Apply);
    connect(&form, &OptionsWindow::cancelRequested, this, &OptionsController::Cancel);
    connect(&form, &OptionsWindow::saveSettingsRequested, this,
            [this] { manager_.SaveSettingsAs(); });
    connect(&form, &OptionsWindow::loadSettingsRequested, this,
            [this] { manager_.LoadSettingsFrom(); });
    connect(&form, &OptionsWindow::playChimeRequested, this, [this] {
        // The volume is read when the file is played, so an unsaved edit of the volume field is
        // heard at once.
        soundLists_.PreviewSoundFile(chimeView_.SelectedItemData(), soundLists_.chimes(),
                                     VolumeFromPercent(settings_.Int(kChimeVolume)));
    });
    connect(&form, &OptionsWindow::playMessageRequested, this, [this] {
        soundLists_.PreviewSoundFile(messageView_.SelectedItemData(), soundLists_.messages(),
                                     VolumeFromPercent(settings_.Int(kMessageVolume)));
    });
    connect(&form, &OptionsWindow::clearLogRequested, this, [this] {
        if (hooks_.clearOperationsLog) {
            hooks_.clearOperationsLog();
        }
    });
    connect(&form, &OptionsWindow::openVolumeRequested, this, [this] {
        if (hooks_.openVolumeMixer) {
            hooks_.openVolumeMixer();
        }
    });
    connect(&form, &OptionsWindow::helpRequested, this, [this] {
        if (hooks_.openHelp) {
            hooks_.openHelp("options");
        }
    });
}

// The list views and file dialogs are members that die with this object, so the pointers handed
// out in the constructor are cleared first.
OptionsController::~OptionsController() {
    soundLists_.SetListViews(nullptr, nullptr);
    manager_.SetDialogPlacement(nullptr);
    manager_.SetFileChooser(nullptr);
}

// Returning early keeps a second Open from saving pending edits over the state Cancel goes back
// to.
void OptionsController::Open() {
    if (form_.isVisible()) {
        return;
    }
    manager_.SaveSettings();  // so that Cancel returns to what the dialog shows now
    soundLists_.RefreshSoundLists();
    form_.show();
    form_.raise();
    form_.activateWindow();
}

// A missing hook falls back to the placement stored under kPlace.
long long OptionsController::CurrentPlacement() const {
    return hooks_.currentPlacement ? hooks_.currentPlacement() : settings_.Int(kPlace);
}

void OptionsController::Accept() {
    manager_.SaveSettings();
    manager_.ApplySettings(CurrentPlacement());
}

// Applies without saving, so a later Cancel still reloads the state saved when the dialog opened.
void OptionsController::Apply() {
    manager_.ApplySettings(CurrentPlacement());
}

void OptionsController::Cancel() {
    manager_.LoadSettings();
}

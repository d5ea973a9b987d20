// "Record my own message" from the Tools menu.
#include <QMessageBox>

#include "core/config/settings_table.h"
#include "core/engine/night_engine.h"
#include "gui/main_window/main_window.h"
#include "gui/record/record_message_dialog.h"
#include "gui/record/voice_recorder_loader.h"

// The recorder is loaded on the first call and kept in recorder_; a failed load leaves it empty,
// so the next call tries again.
void MainWindow::RecordMessage() {
    if (!recorder_) {
        std::string error;
        recorder_ = LoadVoiceRecorder(engine_.ProgramFolder(), error);
        if (!recorder_) {
            engine_.Log().LogOperation(error);
            // The box has the window as its parent only while the window shows; opened from the
            // tray, it stands alone.
            QMessageBox::warning(isVisible() ? this : nullptr, "Somnicue",
                                 QString::fromStdString(error));
            return;
        }
    }
    Settings& settings = engine_.CurrentSettings();
    RecordMessageDialog dialog(
        *recorder_,
        RecordMessageDialog::Hooks{
            engine_.Folders().dataSoundsFolder + "/Messages/",
            [this, &settings](const std::string& path) {
                // Playing a take first stops every queued sound, so it is heard alone, at the
                // message volume read from the settings.
                engine_.Queue().StopAllSounds();
                engine_.Playback().PlaySoundFile(path,
                                                 VolumeFromPercent(settings.Int(kMessageVolume)));
            },
            [this] { engine_.Queue().StopAllSounds(); },
            [this](const std::string& path) { engine_.TakeInRecordedMessage(path); },
        },
        isVisible() ? this : nullptr);
    // Modal: the call returns only once the dialog has closed.
    dialog.exec();
}

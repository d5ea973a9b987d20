#pragma once

#include <functional>

#include <QDialog>

#include "core/engine/volume_finder.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTimer;

// "Find my volume": lying in bed, the user presses Start; the chime plays every few seconds one
// step louder, from barely audible; "I hear it" (a large button, or Space) stops the steps and
// proposes the chime and message volumes at that level and a cap a few steps above. Once a level
// is found OK is the default button and has the focus, so Space then Enter applies it; Cancel
// (or Esc) changes nothing.
class FindVolumeDialog : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        // Plays the chime once at the level, in percent, stopping any sound before.
        std::function<void(int percent)> playChime;
        // The volume cap now in force, in percent: no step goes above it.
        std::function<int()> capPercent;
        std::function<void()> stopSounds;
        // Called once, on OK, with what the dialog proposes.
        std::function<void(const VolumeFinder::Proposal&)> apply;
    };

    explicit FindVolumeDialog(Hooks hooks, QWidget* parent = nullptr, int stepIntervalMs = 4000);
    ~FindVolumeDialog() override;

    // What applying the proposal did, in a sentence for the status line and the history.
    static QString AppliedText(const VolumeFinder::Proposal& proposal);

    // The step timer's work, one louder chime; public so tests can step without waiting.
    void PlayNextStep();
    QTimer* StepTimer() const { return timer_; }

    // OK, Cancel, Escape and the window's close button all end here: the steps and the chime stop.
    void accept() override { Finish(Accepted); }
    void reject() override { Finish(Rejected); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Makes the dialog tall enough for its wrapped texts at its width and font.
    void FitToText();
    void Start();
    void Heard();
    void Finish(int result);

    Hooks hooks_;
    VolumeFinder finder_;
    QTimer* timer_;
    QPushButton* start_;
    QPushButton* heard_;
    QLabel* level_;
    QLabel* proposal_;
    QDialogButtonBox* buttons_;
};

#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "platform/gst/voice_recorder.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// "Record my own message": choose the input, record with a level meter, stop, listen, then keep the
// take under a name in the Messages folder, or discard it. The recorder does its work on its own
// thread; the dialog reads its state a few times a second, so the window never waits on the sound
// server. A take not kept is removed when the dialog closes.
class RecordMessageDialog : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        // The Messages folder of the configuration folder, ending with "/".
        std::string messagesFolder;
        // Plays the take at the message volume, stopping any sound before; and stops it.
        std::function<void(const std::string& path)> play;
        std::function<void()> stopSounds;
        // A message was kept at the path (the sound lists take it in).
        std::function<void(const std::string& path)> kept;
    };

    // The recorder outlives the dialog.
    RecordMessageDialog(VoiceRecorder& recorder, Hooks hooks, QWidget* parent = nullptr);
    ~RecordMessageDialog() override;

    // The poll timer's work; public so tests can step without waiting.
    void Poll();
    // The hidden file the take is made in, beside the messages.
    std::string TakePath() const { return hooks_.messagesFolder + ".recording.mp3"; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Record();
    void Stop();
    void Play();
    void Discard();
    void Keep();
    void ShowInputs(const RecorderStatus& status);
    void ShowPhase(const RecorderStatus& status);

    VoiceRecorder& recorder_;
    Hooks hooks_;
    QTimer* timer_;
    QComboBox* input_;
    QProgressBar* meter_;
    QLabel* state_;
    QPushButton* record_;
    QPushButton* stop_;
    QPushButton* play_;
    QPushButton* discard_;
    QLineEdit* name_;
    QLabel* problem_;
    QPushButton* keep_;
    bool inputsShown_ = false;
    RecorderStatus::Phase shownPhase_ = RecorderStatus::Phase::Idle;
};

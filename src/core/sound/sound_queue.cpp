#include "core/sound/sound_queue.h"

#include <climits>

#include "core/util/text_utils.h"

namespace {

// Blanks and control characters off both ends.
void TrimControls(std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    text = text.substr(begin, end - begin);
}

}  // namespace

SoundQueue::SoundQueue(AudioBackend& backend, Hooks hooks)
    : backend_(backend), hooks_(std::move(hooks)) {}

SoundQueue::~SoundQueue() {
    ReleaseSoundPlayer();
}

void SoundQueue::QueueSoundFile(const std::string& path, int volume) {
    if (!pendingSounds_.empty()) {
        pendingSounds_ += "\n";
    }
    pendingSounds_ += path + ";" + IntToText(volume);
    PlayNextQueuedSound();
}

void SoundQueue::PlayNextQueuedSound() {
    // A sound that cannot be played is reported and skipped, so the loop goes on to the next.
    while (true) {
        if (!(hooks_.isRunningNormally && hooks_.isRunningNormally()) || IsSoundPlaying()) {
            return;
        }
        if (pendingSounds_.empty()) {
            return;
        }
        std::string line;
        const size_t lineEnd = pendingSounds_.find('\n');
        if (lineEnd == std::string::npos) {
            line = pendingSounds_;
            pendingSounds_.clear();
        } else {
            line = pendingSounds_.substr(0, lineEnd);
            pendingSounds_.erase(0, lineEnd + 1);
        }
        TrimControls(line);
        TrimControls(pendingSounds_);
        if (line.empty()) {
            return;
        }
        // The volume follows the last ";", so a path keeps its own semicolons.
        const size_t split = line.rfind(';');
        std::string path = split == std::string::npos ? "" : line.substr(0, split);
        std::string volumeText = split == std::string::npos ? line : line.substr(split + 1);
        TrimControls(path);
        TrimControls(volumeText);
        const long volume = TextToIntOrZero(volumeText);
        const int clamped =
            static_cast<int>(volume < INT_MIN ? INT_MIN : (volume > INT_MAX ? INT_MAX : volume));
        if (StartSoundFile(path, clamped)) {
            return;
        }
    }
}

bool SoundQueue::StartSoundFile(const std::string& path, int volume) {
    ReleaseSoundPlayer();
    try {
        cmxmp3_ = std::make_unique<TcmxMP3>(path, backend_);
        cmxmp3_->SetOnPlayComplete([this](TcmxMP3* sender) { cmxmp3_OnPlayComplete(sender); });
        cmxmp3_->SetOnPlayFailed([this](TcmxMP3* sender, const std::string& error) {
            cmxmp3_OnPlayFailed(sender, error);
        });
        cmxmp3_->Play();
        // Set once the device is open; it takes effect before the first sound is heard.
        cmxmp3_->SetMPVolume(volume);
        return true;
    } catch (const std::exception& error) {
        cmxmp3_.reset();
        ReportError(error.what());
        return false;
    }
}

bool SoundQueue::IsSoundPlaying() {
    if (!cmxmp3_) {
        return false;
    }
    const TMPMode mode = cmxmp3_->getState();
    return mode == TMPMode::mpPlaying || mode == TMPMode::mpSeeking;
}

void SoundQueue::StopAllSounds() {
    pendingSounds_.clear();
    ReleaseSoundPlayer();
}

void SoundQueue::ReleaseSoundPlayer() {
    if (!cmxmp3_) {
        return;
    }
    std::unique_ptr<TcmxMP3> player = std::move(cmxmp3_);
    try {
        player->Stop();
    } catch (const std::exception& error) {
        ReportError(error.what());  // the player goes all the same
    }
}

void SoundQueue::cmxmp3_OnPlayComplete(TcmxMP3*) {
    PlayNextQueuedSound();
}

void SoundQueue::cmxmp3_OnPlayFailed(TcmxMP3*, const std::string& error) {
    ReportError(error);
    PlayNextQueuedSound();
}

void SoundQueue::ReportError(const std::string& text) {
    if (hooks_.onError) {
        hooks_.onError(text);
    }
}

#include "core/sound/sound_queue.h"

SoundQueue::SoundQueue(AudioBackend& backend, Hooks hooks)
    : backend_(backend), hooks_(std::move(hooks)) {}

SoundQueue::~SoundQueue() {
    ReleaseSoundPlayer();
}

void SoundQueue::QueueSoundFile(const std::string& path, int volume) {
    pendingSounds_.push_back({path, volume});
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
        const QueuedSound next = std::move(pendingSounds_.front());
        pendingSounds_.pop_front();
        if (StartSoundFile(next.path, next.volume)) {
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

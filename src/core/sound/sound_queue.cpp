/*
 * Plays queued sound files one at a time, each with a new Mp3Player that this object owns, and
 * starts the next only after the current one has ended by itself. QueueSoundFile appends and calls
 * PlayNextQueuedSound, which takes entries from the front until one starts or none are left. The
 * player's completion and failure callbacks both lead to AfterSoundEnded, which tries the next
 * entry and calls ranDry once nothing plays or waits. StopAllSounds and the destructor go through
 * ReleaseSoundPlayer.
 */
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
        // An unset isRunningNormally hook counts as not running normally, and a sound that is
        // playing is never cut off; in both cases entries stay queued until a later call.
        if (!(hooks_.isRunningNormally && hooks_.isRunningNormally()) || IsSoundPlaying()) {
            return;
        }
        if (pendingSounds_.empty()) {
            return;
        }
        // The entry leaves the queue before it starts, so a file that fails is dropped and not
        // tried again.
        const QueuedSound next = std::move(pendingSounds_.front());
        pendingSounds_.pop_front();
        if (StartSoundFile(next.path, next.volume)) {
            return;
        }
    }
}

bool SoundQueue::StartSoundFile(const std::string& path, int volume) {
    // Stops any earlier player first, so at most one player exists.
    ReleaseSoundPlayer();
    try {
        player_ = std::make_unique<Mp3Player>(path, backend_);
        player_->SetOnPlayComplete([this](Mp3Player* sender) { OnPlayerComplete(sender); });
        player_->SetOnPlayFailed(
            [this](Mp3Player* sender, const std::string& error) { OnPlayerFailed(sender, error); });
        player_->Play();
        // Set once the device is open; it takes effect before the first sound is heard.
        player_->SetVolume(volume);
        return true;
    } catch (const std::exception& error) {
        // Discards a player that was built before the throw, so IsSoundPlaying answers false and
        // the loop moves on.
        player_.reset();
        ReportError(error.what());
        return false;
    }
}

bool SoundQueue::IsSoundPlaying() {
    if (!player_) {
        return false;
    }
    const PlayerMode mode = player_->State();
    // A held player in any other state counts as idle and lets the next sound start.
    return mode == PlayerMode::mpPlaying || mode == PlayerMode::mpSeeking;
}

void SoundQueue::StopAllSounds() {
    pendingSounds_.clear();
    ReleaseSoundPlayer();
}

void SoundQueue::ReleaseSoundPlayer() {
    if (!player_) {
        return;
    }
    // player_ is already empty while Stop runs, and the local pointer destroys the player on
    // return, whether Stop throws or not.
    std::unique_ptr<Mp3Player> player = std::move(player_);
    try {
        player->Stop();
    } catch (const std::exception& error) {
        ReportError(error.what());  // the player goes all the same
    }
}

void SoundQueue::OnPlayerComplete(Mp3Player*) {
    AfterSoundEnded();
}

void SoundQueue::OnPlayerFailed(Mp3Player*, const std::string& error) {
    ReportError(error);
    AfterSoundEnded();
}

void SoundQueue::AfterSoundEnded() {
    PlayNextQueuedSound();
    // StopAllSounds never passes through here, so a stop never calls ranDry.
    if (!IsSoundPlaying() && pendingSounds_.empty() && hooks_.ranDry) {
        hooks_.ranDry();
    }
}

void SoundQueue::ReportError(const std::string& text) {
    if (hooks_.onError) {
        hooks_.onError(text);
    }
}

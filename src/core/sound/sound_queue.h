#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "core/sound/audio_device.h"
#include "core/sound/mp3_player.h"

// The night engine's sound queue: every sound the program makes is queued here and played in
// order, one fresh player per file, each end of play starting the next. Sounds wait while the
// program is not running normally (starting up, loading settings, ending).
//
// PendingSounds holds the queued sounds, the oldest first, each as its full path and volume kept
// apart, so any file name plays, also one with a line break or a semicolon in it. A file that
// cannot be played never throws out of the queue: its error text ("<code> - <description>") goes
// to the error hook and the next queued sound plays.
class SoundQueue {
public:
    struct QueuedSound {
        std::string path;
        int volume = 0;  // 0..1000
        bool operator==(const QueuedSound&) const = default;
    };

    struct Hooks {
        // Start-up complete, no exit requested, not logging off, settings not being loaded.
        std::function<bool()> isRunningNormally;
        // A sound could not be played; the night engine reports "ERROR: " + text.
        std::function<void(const std::string& text)> onError;
        // The last queued sound has ended by itself (played out or failed) and nothing is left:
        // what the window shows as playing is over.
        std::function<void()> ranDry;
    };

    SoundQueue(AudioBackend& backend, Hooks hooks);
    // Stops and releases the current player.
    ~SoundQueue();
    SoundQueue(const SoundQueue&) = delete;
    SoundQueue& operator=(const SoundQueue&) = delete;

    // Appends the sound and plays it at once if nothing else plays.
    void QueueSoundFile(const std::string& path, int volume);
    // Starts the oldest queued sound when running normally and nothing plays.
    void PlayNextQueuedSound();
    // Releases the current player and plays the file with a new one at the volume (0..1000).
    // Answers false, after reporting the error, when the file cannot be played.
    bool StartSoundFile(const std::string& path, int volume);
    bool IsSoundPlaying();
    // Empties the queue and stops the current sound; no completion follows.
    void StopAllSounds();
    // Stops, destroys and forgets the current player, if any.
    void ReleaseSoundPlayer();

    const std::deque<QueuedSound>& PendingSounds() const { return pendingSounds_; }
    Mp3Player* player() const { return player_.get(); }

private:
    void OnPlayerComplete(Mp3Player* sender);
    void OnPlayerFailed(Mp3Player* sender, const std::string& error);
    void ReportError(const std::string& text);
    // Plays the next queued sound after one ended by itself, or tells that the queue ran dry.
    void AfterSoundEnded();

    AudioBackend& backend_;
    Hooks hooks_;
    std::deque<QueuedSound> pendingSounds_;
    std::unique_ptr<Mp3Player> player_;
};

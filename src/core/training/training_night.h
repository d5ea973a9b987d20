#pragma once

#include <future>
#include <optional>
#include <string>

#include "core/journal/journal_records.h"

// What a pre-sleep training session works with: the night's own sounds, played the way an
// episode plays them, whether the night is engaged, and the night's journal. The night engine
// implements it (EngineTrainingNight); tests fake it.
class TrainingNight {
public:
    virtual ~TrainingNight() = default;
    // Full path of a random enabled chime (message) file, or empty text when none is enabled.
    virtual std::string ChooseChimeFile() = 0;
    virtual std::string ChooseMessageFile() = 0;
    // Queues a sound as an episode does: a full path, or a name in the program's sound folder
    // ("Training/prompt" is <program>/Sounds/Training/prompt.mp3), volume 0..1000. A missing
    // file or a failing player is reported by the night, never thrown.
    virtual void PlaySoundFile(const std::string& name, int volume) = 0;
    // A sound plays or waits in the queue.
    virtual bool SoundsBusy() = 0;
    virtual void StopAllSounds() = 0;
    virtual bool NightEngaged() const = 0;
    // The cue the rounds draw from (the enabled chimes and messages), read by content off the
    // caller's thread; none when a file cannot be read.
    virtual std::future<std::optional<CueFingerprint>> ReadCue() = 0;
    // Keeps a training that has ended in the journal. Returns at once: the night writes it off
    // the caller's thread, keeps it until the journal takes it and tells a failure itself.
    virtual void RecordTraining(const TrainingRecord& training) = 0;
};

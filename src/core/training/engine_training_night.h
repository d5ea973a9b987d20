#pragma once

#include <string>

#include "core/engine/night_engine.h"
#include "core/journal/trained_cue_check.h"
#include "core/sound/sound_lists.h"
#include "core/training/training_night.h"

// The night engine as a training session sees it: its enabled sounds, its sound path (the one
// episodes use: missing files beep and are reported, every sound goes through the volume cap,
// the fade-in and the queue). The engine outlives this object.
class EngineTrainingNight : public TrainingNight {
public:
    explicit EngineTrainingNight(NightEngine& engine) : engine_(engine) {}

    std::string ChooseChimeFile() override {
        return ChooseRandomEnabledFile(engine_.Sounds().chimes());
    }
    std::string ChooseMessageFile() override {
        return ChooseRandomEnabledFile(engine_.Sounds().messages());
    }
    void PlaySoundFile(const std::string& name, int volume) override {
        engine_.Playback().PlaySoundFile(name, volume);
    }
    bool SoundsBusy() override {
        return engine_.Queue().IsSoundPlaying() || !engine_.Queue().PendingSounds().empty();
    }
    void StopAllSounds() override { engine_.Queue().StopAllSounds(); }
    bool NightEngaged() const override { return engine_.Schedule().engaged; }
    std::future<std::optional<CueFingerprint>> ReadCue() override {
        return FingerprintCueInBackground(
            {EnabledFiles(engine_.Sounds().chimes()), EnabledFiles(engine_.Sounds().messages())});
    }
    void RecordTraining(const TrainingRecord& training) override {
        engine_.RecordTraining(training);
    }

private:
    NightEngine& engine_;
};

#pragma once

#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/training/training_night.h"
#include "support/engine_fakes.h"

// The night's sounds as a queue: what was asked in order, what still plays, every stop; and the
// trainings handed to its journal.
struct FakeTrainingNight : TrainingNight {
    std::string chime = "/sounds/Chimes/bell.mp3";
    std::string message = "/sounds/Messages/dream.mp3";
    std::vector<QueuedSound> asked;
    std::vector<QueuedSound> playing;
    int stops = 0;
    bool engaged = false;

    std::string ChooseChimeFile() override { return chime; }
    std::string ChooseMessageFile() override { return message; }
    void PlaySoundFile(const std::string& name, int volume) override {
        asked.push_back({name, volume});
        playing.push_back({name, volume});
    }
    bool SoundsBusy() override { return !playing.empty(); }
    void StopAllSounds() override {
        ++stops;
        playing.clear();
    }
    bool NightEngaged() const override { return engaged; }
    // The cue read at once; none as for a file that cannot be read.
    std::optional<CueFingerprint> cue = CueFingerprint{"00000000000000b1", "00000000000000d2"};
    std::future<std::optional<CueFingerprint>> ReadCue() override {
        std::promise<std::optional<CueFingerprint>> read;
        read.set_value(cue);
        return read.get_future();
    }

    std::vector<TrainingRecord> trainings;
    void RecordTraining(const TrainingRecord& training) override { trainings.push_back(training); }

    // The sounds asked for since the last call.
    std::vector<QueuedSound> TakeAsked() { return std::exchange(asked, {}); }
};

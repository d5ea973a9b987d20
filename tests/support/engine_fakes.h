#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine/engine_ports.h"

// Records every line in the order written. `log` holds the operations-log lines.
struct RecordingOutput : EngineOutput {
    std::vector<std::string> history;
    std::vector<std::string> log;
    std::vector<std::string> status;
    std::vector<bool> statusPainted;
    int beeps = 0;

    void AddHistoryLine(const std::string& text) override { history.push_back(text); }
    void LogOperation(const std::string& text) override { log.push_back(text); }
    void SetStatusText(const std::string& text, bool paintNow) override {
        status.push_back(text);
        statusPainted.push_back(paintNow);
    }
    void Beep() override { ++beeps; }
    std::string LastStatus() const { return status.empty() ? "" : status.back(); }
};

// Records the engaged state the scheduler reports, and how often it changed.
struct RecordingEngaged : EngagedFollower {
    bool engaged = false;
    int changes = 0;

    void EngagedChanged(bool value) override {
        engaged = value;
        ++changes;
    }
};

struct QueuedSound {
    std::string path;
    int volume;
    bool operator==(const QueuedSound&) const = default;
};

// The sound lists and queue: fixed choices, a record of what was queued and of each stop.
struct FakeSounds : EpisodeSounds {
    std::string chime = "/sounds/Chimes/bell.mp3";
    std::string message = "/sounds/Messages/dream.mp3";
    std::vector<QueuedSound> queued;
    int stops = 0;
    // Queueing this path throws as a player that cannot open the file does.
    std::string failingPath;

    std::string ChooseChimeFile() override { return chime; }
    std::string ChooseMessageFile() override { return message; }
    void QueueSoundFile(const std::string& path, int volume) override {
        if (path == failingPath) {
            throw std::runtime_error("263 - The specified device is not open or is not recognized");
        }
        queued.push_back({path, volume});
    }
    void StopAllSounds() override {
        ++stops;
        queued.clear();
    }
};

struct RecordingTrigger : EpisodeTrigger {
    std::vector<std::string> labels;
    void TriggerEpisode(const std::string& label) override { labels.push_back(label); }
};

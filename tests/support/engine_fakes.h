#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine/engine_ports.h"

// Options with the program's defaults; tests change the fields they need.
struct FakeOptions : EngineOptions {
    int64_t firstMinutes = 180;
    int64_t subsequentMinutes = 60;
    int64_t subsequentCount = 1;
    int64_t percent = 50;
    bool startEngaged = false;
    bool hideCountdown = false;
    int64_t chimeTimes = 1;
    int64_t chimeVolume = 100;
    int64_t messageVolume = 100;

    int64_t FirstEpisodeMinutes() const override { return firstMinutes; }
    int64_t SubsequentMinutes() const override { return subsequentMinutes; }
    int64_t SubsequentEpisodeCount() const override { return subsequentCount; }
    int64_t RandomizationPercent() const override { return percent; }
    bool StartEngaged() const override { return startEngaged; }
    bool HideCountdownTime() const override { return hideCountdown; }
    int64_t HowManyTimesChime() const override { return chimeTimes; }
    int64_t VolumeChimeFile() const override { return chimeVolume; }
    int64_t VolumeMessageFile() const override { return messageVolume; }
};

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

// The check box and its tray twin as two separate states, so a test can see they agree.
struct FakeControls : EngageControls {
    bool box = false;
    bool trayItem = false;
    bool timerEnabled = false;

    bool EngageChecked() const override { return box; }
    void ShowEngaged(bool engaged) override { box = trayItem = engaged; }
    void SetTriggerTimerEnabled(bool enabled) override { timerEnabled = enabled; }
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

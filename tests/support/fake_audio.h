#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/sound/audio_device.h"

class FakeAudioBackend;

// An audio device that plays nothing: it records what it is asked in the back end's log and
// waits for the test to end the play (FakeAudioBackend::EndPlaying).
class FakeAudioDevice : public AudioDevice {
public:
    explicit FakeAudioDevice(FakeAudioBackend& backend);
    ~FakeAudioDevice() override;

    DeviceResult Open(const std::string& path) override;
    DeviceResult Close() override;
    bool IsOpen() const override { return open_; }
    DeviceResult Play(std::function<void(const DeviceResult&)> notice) override;
    DeviceResult Stop() override;
    PlayerMode Mode() override { return open_ ? mode_ : PlayerMode::mpUnknown; }
    DeviceResult SetVolume(int volume) override;
    DeviceResult GetVolume(int& volume) override;
    DeviceResult SetFadeIn(int milliseconds) override;
    DeviceResult SetLeadIn(int milliseconds) override;

    // Calls the pending notice, as the event loop would; false when none is pending.
    bool End(const DeviceResult& result);

    const std::string& path() const { return path_; }

private:
    FakeAudioBackend& backend_;
    std::string path_;
    bool open_ = false;
    PlayerMode mode_ = PlayerMode::mpUnknown;
    int volume_ = 1000;
    std::function<void(const DeviceResult&)> notice_;
};

class FakeAudioBackend : public AudioBackend {
public:
    std::unique_ptr<AudioDevice> CreateDevice() override;
    // Answers at once, or keeps the answer for the test to give while `holdProbes` is set.
    void ProbeOutput(ProbeAnswer answer) override {
        ++probes;
        if (holdProbes) {
            heldProbes.push_back(std::move(answer));
        } else {
            answer(probeResult);
        }
    }

    // Ends the play of the device now playing; false when none plays.
    bool EndPlaying(const DeviceResult& result = DeviceResult::Success());
    FakeAudioDevice* PlayingDevice() const;

    // What happened, one line each: "open <path>", "play <path>", "volume <path> <n>",
    // "stop <path>", "close <path>", "fade <path> <ms>", "lead-in <ms>" (for the next open).
    std::vector<std::string> log;
    // The lines of the log that begin with the given word, without it.
    std::vector<std::string> Lines(const std::string& word) const;
    // Opening these paths fails with the given result.
    std::map<std::string, DeviceResult> openFailures;
    // What ProbeOutput answers, and how often it was asked.
    DeviceResult probeResult;
    int probes = 0;
    bool holdProbes = false;
    std::vector<ProbeAnswer> heldProbes;
    std::vector<FakeAudioDevice*> devices;  // alive
};

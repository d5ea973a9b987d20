#include "core/engine/unavailable_audio_backend.h"

#include <cerrno>

namespace {

class UnavailableDevice : public AudioDevice {
public:
    explicit UnavailableDevice(const std::string& reason) : reason_(reason) {}

    DeviceResult Open(const std::string&) override { return Fail(); }
    DeviceResult Close() override { return DeviceResult::Success(); }
    bool IsOpen() const override { return false; }
    DeviceResult Play(std::function<void(const DeviceResult&)>) override { return Fail(); }
    DeviceResult Stop() override { return DeviceResult::Success(); }
    DeviceResult Pause() override { return Fail(); }
    DeviceResult Resume() override { return Fail(); }
    PlayerMode Mode() override { return PlayerMode::mpUnknown; }
    DeviceResult LengthMs(int64_t& milliseconds) override {
        milliseconds = 0;
        return Fail();
    }
    DeviceResult PositionMs(int64_t& milliseconds) override {
        milliseconds = 0;
        return Fail();
    }
    DeviceResult SetVolume(int) override { return Fail(); }
    DeviceResult GetVolume(int& volume) override {
        volume = 0;
        return Fail();
    }
    DeviceResult SetFadeIn(int) override { return DeviceResult::Success(); }
    DeviceResult SetLeadIn(int) override { return DeviceResult::Success(); }

private:
    DeviceResult Fail() const { return DeviceResult::Failure(ENODEV, reason_); }

    std::string reason_;
};

class IdleProgressTimer : public ProgressTimer {
public:
    void Start(std::function<void()>) override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
};

}  // namespace

std::unique_ptr<AudioDevice> UnavailableAudioBackend::CreateDevice() {
    return std::make_unique<UnavailableDevice>(reason_);
}

DeviceResult UnavailableAudioBackend::ProbeOutput() {
    return DeviceResult::Failure(ENODEV, reason_);
}

std::unique_ptr<ProgressTimer> UnavailableAudioBackend::CreateProgressTimer() {
    return std::make_unique<IdleProgressTimer>();
}

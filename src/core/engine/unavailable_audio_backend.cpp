/*
 * Hands out devices and probe answers that fail with ENODEV and the reason given at construction,
 * so opening, playing, setting or reading the volume, and probing the output each report that
 * reason. Closing, stopping and the fade-in and lead-in settings succeed without doing anything,
 * and IsOpen stays false.
 */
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
    PlayerMode Mode() override { return PlayerMode::mpUnknown; }
    DeviceResult SetVolume(int) override { return Fail(); }
    // The out value is set to 0 before the failure, so a caller that reads it anyway gets a
    // defined number.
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

}  // namespace

std::unique_ptr<AudioDevice> UnavailableAudioBackend::CreateDevice() {
    return std::make_unique<UnavailableDevice>(reason_);
}

// The answer is called at once, before ProbeOutput returns.
void UnavailableAudioBackend::ProbeOutput(ProbeAnswer answer) {
    answer(DeviceResult::Failure(ENODEV, reason_));
}

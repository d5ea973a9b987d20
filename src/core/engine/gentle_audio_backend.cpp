#include "core/engine/gentle_audio_backend.h"

#include <algorithm>

namespace {

// Passes every call on, holding the volume to the cap and setting the fade-in before each open.
class GentleDevice : public AudioDevice {
public:
    GentleDevice(std::unique_ptr<AudioDevice> inner, const GentleAudioBackend::Hooks& hooks)
        : inner_(std::move(inner)), hooks_(hooks) {}

    DeviceResult Open(const std::string& path) override {
        const int fade = hooks_.fadeInMs ? std::max(hooks_.fadeInMs(), 0) : 0;
        if (fade > 0 || fadeSet_) {
            inner_->SetFadeIn(fade);
            fadeSet_ = fade > 0;
        }
        // The lead-in is kept for every open until the sound is played (a player that plays again
        // opens its file anew).
        if (leadInMs_ == 0 && hooks_.takeLeadInMs) {
            leadInMs_ = std::max(hooks_.takeLeadInMs(), 0);
        }
        if (leadInMs_ > 0) {
            inner_->SetLeadIn(leadInMs_);
        }
        return inner_->Open(path);
    }
    DeviceResult Close() override { return inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    DeviceResult Play(std::function<void(const DeviceResult&)> notice) override {
        // A device plays at its full level until told otherwise: the cap holds from the start.
        int volume = 0;
        if (inner_->GetVolume(volume).ok && Capped(volume) != volume) {
            inner_->SetVolume(Capped(volume));
        }
        leadInMs_ = 0;  // this play is led in; any later one is not
        // Taken by value: the notice may destroy this device.
        std::function<void()> ended = hooks_.soundEnded;
        return inner_->Play([notice = std::move(notice), ended](const DeviceResult& result) {
            if (notice) {
                notice(result);
            }
            if (ended) {
                ended();
            }
        });
    }
    DeviceResult Stop() override {
        const bool wasPlaying = inner_->Mode() == PlayerMode::mpPlaying;
        DeviceResult result = inner_->Stop();
        if (wasPlaying && hooks_.soundEnded) {
            hooks_.soundEnded();
        }
        return result;
    }
    PlayerMode Mode() override { return inner_->Mode(); }
    DeviceResult SetVolume(int volume) override { return inner_->SetVolume(Capped(volume)); }
    DeviceResult GetVolume(int& volume) override { return inner_->GetVolume(volume); }
    DeviceResult SetFadeIn(int milliseconds) override { return inner_->SetFadeIn(milliseconds); }
    DeviceResult SetLeadIn(int milliseconds) override { return inner_->SetLeadIn(milliseconds); }

private:
    int Capped(int volume) const {
        return GentleAudioBackend::CappedVolume(volume,
                                                hooks_.capPercent ? hooks_.capPercent() : 100);
    }

    std::unique_ptr<AudioDevice> inner_;
    const GentleAudioBackend::Hooks hooks_;
    bool fadeSet_ = false;
    int leadInMs_ = 0;
};

}  // namespace

int GentleAudioBackend::CappedVolume(int volume, int capPercent) {
    return std::min(volume, std::clamp(capPercent, 0, 100) * 10);
}

std::unique_ptr<AudioDevice> GentleAudioBackend::CreateDevice() {
    return std::make_unique<GentleDevice>(inner_.CreateDevice(), hooks_);
}

#pragma once

#include <functional>
#include <memory>

#include "core/sound/audio_device.h"

// Makes the real audio back end when the first sound needs it. A night may pass without a sound
// until its first episode, and starting the media layer costs the program's own start-up time and
// memory it need not pay.
class LazyAudioBackend : public AudioBackend {
public:
    using Factory = std::function<std::unique_ptr<AudioBackend>()>;

    explicit LazyAudioBackend(Factory make) : make_(std::move(make)) {}

    std::unique_ptr<AudioDevice> CreateDevice() override { return Real().CreateDevice(); }

    // Starts the real back end: engaging is the moment to learn whether the night can be heard.
    DeviceResult ProbeOutput() override { return Real().ProbeOutput(); }

    bool IsStarted() const { return real_ != nullptr; }

private:
    AudioBackend& Real() {
        if (!real_) {
            real_ = make_();
        }
        return *real_;
    }

    Factory make_;
    std::unique_ptr<AudioBackend> real_;
};

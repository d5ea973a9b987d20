#pragma once

#include <string>

#include "core/sound/audio_device.h"

// The stand-in when the sound output cannot be started at all: every file fails to open with the
// reason, so each sound gives its error line and the program goes on without sound.
class UnavailableAudioBackend : public AudioBackend {
public:
    explicit UnavailableAudioBackend(std::string reason) : reason_(std::move(reason)) {}

    std::unique_ptr<AudioDevice> CreateDevice() override;
    void ProbeOutput(ProbeAnswer answer) override;

private:
    std::string reason_;
};

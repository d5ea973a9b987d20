#pragma once

#include <memory>
#include <string>

#include "core/sound/audio_device.h"
#include "platform/gst/gst_helpers.h"

// The program's audio back end: GStreamer devices. Initialises
// GStreamer once; when that fails, every open answers the reason.
class GstAudioBackend : public AudioBackend {
public:
    // openTimeoutMs: how long opening a file may take before the sound output counts as not
    // answering.
    explicit GstAudioBackend(int openTimeoutMs = 5000);
    // Gives pipelines still being taken down a moment to finish.
    ~GstAudioBackend() override;

    std::unique_ptr<AudioDevice> CreateDevice() override;
    // gst_output_probe.cpp.
    void ProbeOutput(ProbeAnswer answer) override;

private:
    std::shared_ptr<GstJobRunner> jobs_;
    int openTimeoutMs_;
    std::string initError_;
};

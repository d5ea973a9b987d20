#pragma once

#include <memory>

#include "platform/gst/voice_recorder.h"

class GstJobRunner;

// The recorder on GStreamer: inputs from its device monitor (PipeWire or PulseAudio sources, the
// sound server's default marked, microphones before monitors), the take held in memory as mono
// samples, then cut to the voice, normalised and encoded as MP3 on the recorder's thread. The take
// is decoded again and measured once written, so the loudness it reports is the file's own.
class GstVoiceRecorder : public VoiceRecorder {
public:
    GstVoiceRecorder();
    // Ends any recording; a sound server that does not answer holds the program's end for at
    // most a moment (the thread is then let go).
    ~GstVoiceRecorder() override;

    void FindInputs() override;
    void Start(const std::string& inputId, const std::string& takePath) override;
    void Stop() override;
    void Discard() override;
    RecorderStatus Status() override;

    // The sample rate of takes.
    static constexpr int kRate = 44100;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;  // with the jobs, which may outlive the recorder
    std::shared_ptr<GstJobRunner> jobs_;
};

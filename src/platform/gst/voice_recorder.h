#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Records the user's own message from a microphone: the inputs to choose from, the level while
// recording, and a finished MP3 cut to the voice and brought to the loudness of the shipped sounds.
// Every call answers at once; the work (the sound server, encoding, measuring) runs on the
// recorder's own thread, and Status tells how it goes. No GStreamer type appears here, so the
// window uses it without loading the media layer before the recorder is made.

struct RecordingInput {
    std::string id;          // passed to Start
    std::string name;        // for the user: "Built-in Audio Analog Stereo"
    bool isDefault = false;  // the sound server's default input, chosen unless the user chooses
};

struct RecorderStatus {
    enum class Phase {
        Idle,       // nothing recorded yet, or the take was dropped
        Starting,   // opening the input
        Recording,  // `seconds` recorded so far, `levelDb` now
        Finishing,  // cutting, measuring and encoding the take
        Ready,      // the take is at `takePath`
        Failed      // `error` says why; Start may try again
    };
    Phase phase = Phase::Idle;
    // The inputs found so far, microphones first and the outputs' monitors last (see
    // recording_inputs.h); empty until they have been listed.
    std::vector<RecordingInput> inputs;
    bool inputsListed = false;
    double levelDb = -100;  // the loudest sample since the last Status, in dBFS
    double seconds = 0;     // recorded so far, or the length of the finished take
    double loudness = 0;    // the finished take's, LUFS
    double truePeak = 0;    // the finished take's, dBFS
    // The recorded samples held at full scale (CountClippedSamples): the input was too loud and
    // the take is distorted, however its loudness is set afterwards.
    std::size_t clippedSamples = 0;
    std::string takePath;
    std::string error;
};

class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;
    // Lists the inputs (again: a microphone may have been plugged in since).
    virtual void FindInputs() = 0;
    // Records from the input; the finished take will be written to `takePath` (an MP3).
    virtual void Start(const std::string& inputId, const std::string& takePath) = 0;
    // Ends the recording and makes the take. A recording also ends by itself at its longest
    // length, or when the input ends.
    virtual void Stop() = 0;
    // Ends any recording and forgets the take (its file is removed).
    virtual void Discard() = 0;
    virtual RecorderStatus Status() = 0;
};

// An input id that is a GStreamer bin description instead of a device (tests, and the
// SOMNICUE_AUDIO_SOURCE variable, which then is the only input offered).
inline constexpr const char* kPipelineInputPrefix = "pipeline:";
// The longest recording, in seconds.
inline constexpr int kMaxRecordingSeconds = 120;

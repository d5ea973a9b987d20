#pragma once

#include <string>
#include <vector>

#include "platform/gst/voice_recorder.h"

// An input as the sound server describes it, before it is offered to the user.
struct FoundInput {
    std::string id;
    std::string name;        // the server's description: "Built-in Audio Analog Stereo"
    bool isDefault = false;  // the server's default input
    bool isMonitor = false;  // what an output plays, not a microphone
};

// The inputs in the order they are offered: microphones first, then the outputs' monitors, each
// named as what the computer plays so that no one takes it for a microphone; the server's default
// first among its kind and marked, and the rest in the order found.
std::vector<RecordingInput> OfferedRecordingInputs(const std::vector<FoundInput>& found);

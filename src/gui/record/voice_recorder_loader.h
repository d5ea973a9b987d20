#pragma once

#include <memory>
#include <string>

#include "platform/gst/voice_recorder.h"

// Makes the voice recorder from the audio module in the program folder (ending with "/"), loading
// the module when no sound has loaded it yet: null, with `error` saying why, when it cannot.
std::unique_ptr<VoiceRecorder> LoadVoiceRecorder(const std::string& programFolder,
                                                 std::string& error);

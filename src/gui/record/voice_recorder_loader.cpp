/*
 * Builds the voice recorder by opening the audio module at the program folder's path and calling
 * the module's recorder entry point. Each failure gives a null result, with the reason in error.
 */
#include "gui/record/voice_recorder_loader.h"

#include <dlfcn.h>

#include "platform/gst/audio_module.h"
#include "platform/modules/open_module.h"

std::unique_ptr<VoiceRecorder> LoadVoiceRecorder(const std::string& programFolder,
                                                 std::string& error) {
    const std::string path = programFolder + kAudioModuleFile;
    // Never closed, as for the sounds: the media layer cannot be unloaded cleanly.
    void* module = OpenModule(path, error);
    if (module == nullptr) {
        error = "The recorder could not be started: " + error;
        return nullptr;
    }
    auto* create =
        reinterpret_cast<CreateVoiceRecorderFunction*>(dlsym(module, kVoiceRecorderEntry));
    VoiceRecorder* recorder = create != nullptr ? create() : nullptr;
    // A missing entry point and an entry returning null both end here, so the message names the
    // file rather than a loader error.
    if (recorder == nullptr) {
        error = "The recorder could not be started: " + path + " is not Somnicue's audio module";
        return nullptr;
    }
    return std::unique_ptr<VoiceRecorder>(recorder);
}

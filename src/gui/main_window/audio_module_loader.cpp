/*
 * Loads the program's audio module from the program folder and asks it for either the sound
 * backend or the room listener. Both loaders take the same steps: open the module file, look up a
 * creation function by its exported name, and hand the created object to a unique_ptr. Any failure
 * returns an Unavailable object that carries the reason. A caller therefore always gets a usable
 * object, never null.
 */
#include <dlfcn.h>

#include "core/engine/lazy_room_listener.h"
#include "core/engine/unavailable_audio_backend.h"
#include "platform/gst/audio_module.h"
#include "platform/modules/open_module.h"

std::unique_ptr<AudioBackend> LoadAudioModule(const std::string& programFolder) {
    const std::string path = programFolder + kAudioModuleFile;
    // Never closed: the media layer cannot be unloaded cleanly, and it is needed to the end.
    std::string error;
    void* module = OpenModule(path, error);
    if (module == nullptr) {
        return std::make_unique<UnavailableAudioBackend>("The sound output could not be started: " +
                                                         error);
    }
    // A missing entry point and a creation function that returns null both end in the same
    // message.
    auto* create = reinterpret_cast<CreateAudioBackendFunction*>(dlsym(module, kAudioModuleEntry));
    AudioBackend* backend = create != nullptr ? create() : nullptr;
    if (backend == nullptr) {
        return std::make_unique<UnavailableAudioBackend>(
            "The sound output could not be started: " + path + " is not Somnicue's audio module");
    }
    return std::unique_ptr<AudioBackend>(backend);
}

std::unique_ptr<RoomListener> LoadRoomListener(const std::string& programFolder) {
    const std::string path = programFolder + kAudioModuleFile;
    // The module is loaded already when the sound output has been started; this only counts it.
    std::string error;
    void* module = OpenModule(path, error);
    if (module == nullptr) {
        return std::make_unique<UnavailableRoomListener>("the microphone cannot be opened: " +
                                                         error);
    }
    // Same steps as the sound backend, looked up under the listener's entry point.
    auto* create = reinterpret_cast<CreateRoomListenerFunction*>(dlsym(module, kRoomListenerEntry));
    RoomListener* listener = create != nullptr ? create() : nullptr;
    if (listener == nullptr) {
        return std::make_unique<UnavailableRoomListener>(
            "the microphone cannot be opened: " + path + " is not Somnicue's audio module");
    }
    return std::unique_ptr<RoomListener>(listener);
}

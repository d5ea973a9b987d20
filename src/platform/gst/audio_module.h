#pragma once

#include <memory>
#include <string>

#include "core/sound/audio_device.h"
#include "core/sound/room_listener.h"

// The GStreamer audio back end lives in a module beside the executable, loaded at the first sound.
// The program itself does not link GStreamer, so starting it costs neither the media layer's
// loading time nor its memory; a night without sounds never loads it.
inline constexpr const char* kAudioModuleFile = "libsomnicue_audio.so";
inline constexpr const char* kAudioModuleEntry = "SomnicueCreateAudioBackend";

// The module's entry point: a new back end, owned by the caller.
using CreateAudioBackendFunction = AudioBackend*();

// Loads the module from the program folder (ending with "/") and makes its back end. When that
// fails, a back end whose every sound fails with the reason, so the night's errors say why.
std::unique_ptr<AudioBackend> LoadAudioModule(const std::string& programFolder);

// The module's second entry point: a new voice recorder (voice_recorder.h), owned by the caller.
class VoiceRecorder;
inline constexpr const char* kVoiceRecorderEntry = "SomnicueCreateVoiceRecorder";
using CreateVoiceRecorderFunction = VoiceRecorder*();

// The room check's microphone level, from the same module: a new listener, owned by the caller.
inline constexpr const char* kRoomListenerEntry = "SomnicueCreateRoomListener";
using CreateRoomListenerFunction = RoomListener*();

// Loads the module as LoadAudioModule does and makes its listener; when that fails, a listener
// whose every start fails with the reason.
std::unique_ptr<RoomListener> LoadRoomListener(const std::string& programFolder);

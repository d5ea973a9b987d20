// The loadable audio module: the GStreamer back end, the voice recorder and the room check's
// listener, each behind a C entry point.
#include "platform/gst/audio_module.h"
#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_room_listener.h"
#include "platform/gst/gst_voice_recorder.h"

extern "C" __attribute__((visibility("default"))) AudioBackend* SomnicueCreateAudioBackend() {
    return new GstAudioBackend();
}

extern "C" __attribute__((visibility("default"))) VoiceRecorder* SomnicueCreateVoiceRecorder() {
    return new GstVoiceRecorder();
}

// The microphone's level for the room check.
extern "C" __attribute__((visibility("default"))) RoomListener* SomnicueCreateRoomListener() {
    return new GstRoomListener();
}

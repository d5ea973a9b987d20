// The loadable audio module: the GStreamer back end behind one C entry point.
#include "platform/gst/audio_module.h"
#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_room_listener.h"

extern "C" __attribute__((visibility("default"))) AudioBackend* SomnicueCreateAudioBackend() {
    return new GstAudioBackend();
}

// The microphone's level for the room check.
extern "C" __attribute__((visibility("default"))) RoomListener* SomnicueCreateRoomListener() {
    return new GstRoomListener();
}

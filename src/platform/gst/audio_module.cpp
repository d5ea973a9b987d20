// The loadable audio module: the GStreamer back end behind one C entry point.
#include "platform/gst/audio_module.h"
#include "platform/gst/gst_audio_backend.h"

extern "C" __attribute__((visibility("default"))) AudioBackend* SomnicueCreateAudioBackend() {
    return new GstAudioBackend();
}

// The loadable audio module: the GStreamer back end behind one C entry point.
#include "app/audio_module.h"
#include "sound/gst_audio_backend.h"

extern "C" __attribute__((visibility("default"))) AudioBackend* SomnicueCreateAudioBackend() {
    return new GstAudioBackend();
}

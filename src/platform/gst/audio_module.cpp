// The loadable audio module: the GStreamer back end and the voice recorder, each behind a C
// entry point.
#include "platform/gst/audio_module.h"
#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_voice_recorder.h"

extern "C" __attribute__((visibility("default"))) AudioBackend* SomnicueCreateAudioBackend() {
    return new GstAudioBackend();
}

extern "C" __attribute__((visibility("default"))) VoiceRecorder* SomnicueCreateVoiceRecorder() {
    return new GstVoiceRecorder();
}

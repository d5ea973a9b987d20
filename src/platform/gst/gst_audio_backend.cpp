/*
 * Starts GStreamer once and gives each new device the shared job runner, the open time-out and any
 * start-up error, so a failed start is reported at each open.
 */
#include "platform/gst/gst_audio_backend.h"

#include <gst/gst.h>

#include "platform/gst/gst_audio_device.h"

GstAudioBackend::GstAudioBackend(int openTimeoutMs)
    : jobs_(std::make_shared<GstJobRunner>()), openTimeoutMs_(openTimeoutMs) {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        initError_ = "GStreamer could not be started: " + GErrorText(error, "");
        g_clear_error(&error);
    }
    // Sound servers show the program under this name.
    if (g_get_application_name() == nullptr) {
        g_set_application_name("Somnicue");
    }
}

GstAudioBackend::~GstAudioBackend() {
    // Waits at most two seconds for pipelines still being taken down by the shared runner.
    jobs_->WaitIdle(std::chrono::seconds(2));
}

std::unique_ptr<AudioDevice> GstAudioBackend::CreateDevice() {
    return std::make_unique<GstAudioDevice>(jobs_, openTimeoutMs_, initError_);
}

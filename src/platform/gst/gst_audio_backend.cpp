#include "platform/gst/gst_audio_backend.h"

#include <gst/gst.h>

#include "platform/gst/gst_audio_device.h"

namespace {

// Ticks on the user-interface thread's main loop: at once, then every second.
class GlibProgressTimer : public ProgressTimer {
public:
    ~GlibProgressTimer() override { RemoveSource(sourceId_); }

    void Start(std::function<void()> tick) override {
        tick_ = std::move(tick);
        paused_ = false;
        Schedule(0);
    }
    void Stop() override {
        RemoveSource(sourceId_);
        tick_ = nullptr;
    }
    void Pause() override {
        RemoveSource(sourceId_);
        paused_ = true;
    }
    void Resume() override {
        if (paused_ && tick_) {
            paused_ = false;
            Schedule(1000);
        }
    }

private:
    void Schedule(guint milliseconds) {
        RemoveSource(sourceId_);
        sourceId_ = AttachToThreadContext(g_timeout_source_new(milliseconds), OnTick, this);
    }

    static gboolean OnTick(gpointer data) {
        auto* self = static_cast<GlibProgressTimer*>(data);
        self->sourceId_ = 0;
        // The next tick is armed before the callback, which may destroy this timer.
        self->Schedule(1000);
        const std::function<void()> tick = self->tick_;
        if (tick) {
            tick();
        }
        return G_SOURCE_REMOVE;
    }

    std::function<void()> tick_;
    guint sourceId_ = 0;
    bool paused_ = false;
};

}  // namespace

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
    jobs_->WaitIdle(std::chrono::seconds(2));
}

std::unique_ptr<AudioDevice> GstAudioBackend::CreateDevice() {
    return std::make_unique<GstAudioDevice>(jobs_, openTimeoutMs_, initError_);
}

std::unique_ptr<ProgressTimer> GstAudioBackend::CreateProgressTimer() {
    return std::make_unique<GlibProgressTimer>();
}

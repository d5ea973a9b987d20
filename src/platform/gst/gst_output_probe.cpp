#include "platform/gst/gst_output_probe.h"

#include <gst/gst.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_helpers.h"

namespace {

// The answer of the helper thread, shared with the waiting caller, which may have left.
struct ProbeAnswer {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    DeviceResult result;
};

bool IsFakeSink(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* name =
        factory != nullptr ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
    return name != nullptr && g_str_has_prefix(name, "fake");
}

// autoaudiosink quietly falls back to a fake sink when no real output answers.
bool FellBackToFakeSink(GstElement* sink) {
    if (!GST_IS_BIN(sink) || g_getenv("SOMNICUE_AUDIO_SINK") != nullptr) {
        return false;  // a sink the tests chose is taken as it is
    }
    bool fake = false;
    GstIterator* children = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        fake = fake || IsFakeSink(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return fake;
}

DeviceResult RunProbe(GstElement* pipeline, GstElement* sink, GstClockTime timeout) {
    DeviceResult result = DeviceResult::Success();
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline, nullptr, nullptr, timeout) != GST_STATE_CHANGE_SUCCESS) {
        result = DeviceResult::Failure(EIO, "the sound output could not be opened");
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        if (message != nullptr) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            result =
                DeviceResult::Failure(error != nullptr ? error->code : EIO, GErrorText(error, ""));
            g_clear_error(&error);
            gst_message_unref(message);
        }
        gst_object_unref(bus);
    } else if (FellBackToFakeSink(sink)) {
        result = DeviceResult::Failure(GST_RESOURCE_ERROR_OPEN_WRITE,
                                       "no PulseAudio, PipeWire or ALSA device answered");
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return result;
}

}  // namespace

DeviceResult ProbeSoundOutput(int timeoutMs) {
    std::string sinkError;
    GstElement* sink = MakeAudioSink(sinkError);
    if (sink == nullptr) {
        return DeviceResult::Failure(EINVAL, sinkError);
    }
    GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
    if (source == nullptr) {
        gst_object_unref(sink);
        return DeviceResult::Failure(EIO, "GStreamer's audiotestsrc is missing");
    }
    g_object_set(source, "wave", 4 /* silence */, "num-buffers", 1, nullptr);
    GstElement* pipeline = gst_pipeline_new("somnicue-output-probe");
    gst_object_ref_sink(pipeline);
    gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
    if (!gst_element_link(source, sink)) {
        gst_object_unref(pipeline);
        return DeviceResult::Failure(EINVAL, "the sound output takes no sound");
    }

    auto answer = std::make_shared<ProbeAnswer>();
    const GstClockTime timeout = static_cast<GstClockTime>(timeoutMs) * GST_MSECOND;
    auto probe = [pipeline, sink, timeout, answer] {
        const DeviceResult result = RunProbe(pipeline, sink, timeout);
        gst_object_unref(pipeline);
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->result = result;
        answer->finished = true;
        answer->done.notify_all();
    };
    try {
        std::thread(probe).detach();
    } catch (const std::system_error&) {
        probe();
    }
    std::unique_lock<std::mutex> lock(answer->mutex);
    // A little beyond the probe's own time-out, which normally answers first.
    if (!answer->done.wait_for(lock, std::chrono::milliseconds(timeoutMs + 500),
                               [&] { return answer->finished; })) {
        return DeviceResult::Failure(ETIMEDOUT, "the sound output did not answer");
    }
    return answer->result;
}

DeviceResult GstAudioBackend::ProbeOutput() {
    if (!initError_.empty()) {
        return DeviceResult::Failure(EIO, initError_);
    }
    return ProbeSoundOutput(openTimeoutMs_);
}

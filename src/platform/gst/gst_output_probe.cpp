#include "platform/gst/gst_output_probe.h"

#include <gst/gst.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_helpers.h"

namespace {

// One probe on its way to the caller's event loop: the helper thread's outcome or the time-out,
// whichever comes first, answers; the other finds it answered. Shared by the helper thread and
// both sources; `answered`, `timeoutId` and `answer` are touched on the caller's thread only.
struct PendingProbe {
    AudioBackend::ProbeAnswer answer;
    GMainContext* context = nullptr;  // the caller's, referenced
    guint timeoutId = 0;
    bool answered = false;

    ~PendingProbe() { g_main_context_unref(context); }

    void Answer(const DeviceResult& result) {
        if (answered) {
            return;
        }
        answered = true;
        if (timeoutId != 0) {
            GSource* timeout = g_main_context_find_source_by_id(context, timeoutId);
            if (timeout != nullptr) {
                g_source_destroy(timeout);
            }
            timeoutId = 0;
        }
        AudioBackend::ProbeAnswer call = std::move(answer);
        call(result);
    }
};

// What one source carries: the probe, and the helper thread's outcome for the source that brings
// it.
struct ProbeSourceData {
    std::shared_ptr<PendingProbe> probe;
    DeviceResult result;
};

// Attaches the source to the context; the source owns `data`. Answers the source's id.
guint AttachProbeSource(GSource* source, GSourceFunc callback, ProbeSourceData* data,
                        GMainContext* context) {
    g_source_set_callback(source, callback, data,
                          [](gpointer pointer) { delete static_cast<ProbeSourceData*>(pointer); });
    const guint id = g_source_attach(source, context);
    g_source_unref(source);
    return id;
}

gboolean OnProbeDone(gpointer pointer) {
    auto* data = static_cast<ProbeSourceData*>(pointer);
    data->probe->Answer(data->result);
    return G_SOURCE_REMOVE;
}

gboolean OnProbeTimeout(gpointer pointer) {
    auto* data = static_cast<ProbeSourceData*>(pointer);
    data->probe->timeoutId = 0;  // this source ends as it returns
    data->probe->Answer(DeviceResult::Failure(ETIMEDOUT, "the sound output did not answer"));
    return G_SOURCE_REMOVE;
}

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

namespace {

DeviceResult StartProbe(int timeoutMs, const std::shared_ptr<PendingProbe>& pending) {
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

    // A little beyond the probe's own time-out, which normally answers first.
    pending->timeoutId =
        AttachProbeSource(g_timeout_source_new(static_cast<guint>(timeoutMs + 500)), OnProbeTimeout,
                          new ProbeSourceData{pending, {}}, pending->context);
    const GstClockTime timeout = static_cast<GstClockTime>(timeoutMs) * GST_MSECOND;
    auto probe = [pipeline, sink, timeout, pending] {
        const DeviceResult result = RunProbe(pipeline, sink, timeout);
        gst_object_unref(pipeline);
        AttachProbeSource(g_idle_source_new(), OnProbeDone, new ProbeSourceData{pending, result},
                          pending->context);
    };
    try {
        std::thread(probe).detach();
    } catch (const std::system_error&) {
        probe();
    }
    return DeviceResult::Success();
}

}  // namespace

void ProbeSoundOutput(int timeoutMs, AudioBackend::ProbeAnswer answer) {
    auto pending = std::make_shared<PendingProbe>();
    pending->answer = std::move(answer);
    pending->context = g_main_context_ref_thread_default();
    const DeviceResult refused = StartProbe(timeoutMs, pending);
    if (!refused.ok) {
        pending->Answer(refused);
    }
}

void GstAudioBackend::ProbeOutput(ProbeAnswer answer) {
    if (!initError_.empty()) {
        answer(DeviceResult::Failure(EIO, initError_));
        return;
    }
    ProbeSoundOutput(openTimeoutMs_, std::move(answer));
}

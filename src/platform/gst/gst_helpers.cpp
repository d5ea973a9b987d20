#include "platform/gst/gst_helpers.h"

#include <system_error>
#include <thread>

void GstJobRunner::Run(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++running_;
    }
    auto done = [self = shared_from_this()] {
        std::lock_guard<std::mutex> lock(self->mutex_);
        --self->running_;
        self->idle_.notify_all();
    };
    try {
        std::thread([job, done] {
            job();
            done();
        }).detach();
    } catch (const std::system_error&) {
        job();  // no thread to be had: do it here rather than leak the pipeline
        done();
    }
}

void GstJobRunner::Release(GstElement* pipeline) {
    if (pipeline == nullptr) {
        return;
    }
    Run([pipeline] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    });
}

bool GstJobRunner::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

guint AttachToThreadContext(GSource* source, GSourceFunc callback, gpointer data) {
    g_source_set_callback(source, callback, data, nullptr);
    GMainContext* context = g_main_context_ref_thread_default();
    const guint id = g_source_attach(source, context);
    g_main_context_unref(context);
    g_source_unref(source);
    return id;
}

void RemoveSource(guint& id) {
    if (id == 0) {
        return;
    }
    GMainContext* context = g_main_context_ref_thread_default();
    GSource* source = g_main_context_find_source_by_id(context, id);
    if (source != nullptr) {
        g_source_destroy(source);
    }
    g_main_context_unref(context);
    id = 0;
}

std::string GErrorText(const GError* error, const std::string& path) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    if (!path.empty()) {
        text += (text.empty() ? "" : " ") + std::string("('") + path + "')";
    }
    return text;
}

namespace {

// Names the stream of whichever real sink autoaudiosink picks (PulseAudio or PipeWire's).
void NameStream(GstBin*, GstElement* element, gpointer) {
    GObjectClass* type = G_OBJECT_GET_CLASS(element);
    if (g_object_class_find_property(type, "client-name") != nullptr) {
        g_object_set(element, "client-name", "Somnicue", nullptr);
    }
    if (g_object_class_find_property(type, "stream-properties") != nullptr) {
        GstStructure* properties =
            gst_structure_new("properties", "application.name", G_TYPE_STRING, "Somnicue",
                              "application.icon_name", G_TYPE_STRING, "somnicue", nullptr);
        g_object_set(element, "stream-properties", properties, nullptr);
        gst_structure_free(properties);
    }
}

}  // namespace

GstElement* MakeAudioSink(std::string& error) {
    const char* description = g_getenv("SOMNICUE_AUDIO_SINK");
    if (description != nullptr && description[0] != '\0') {
        GError* parseError = nullptr;
        GstElement* sink = gst_parse_bin_from_description(description, TRUE, &parseError);
        if (sink == nullptr || parseError != nullptr) {
            error = "The audio sink \"" + std::string(description) +
                    "\" could not be made: " + GErrorText(parseError, "");
            g_clear_error(&parseError);
            if (sink != nullptr) {
                gst_object_unref(sink);
            }
            return nullptr;
        }
        return sink;
    }
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (sink == nullptr) {
        error = "GStreamer's autoaudiosink is missing (gstreamer1.0-plugins-good)";
        return nullptr;
    }
    g_signal_connect(sink, "element-added", G_CALLBACK(NameStream), nullptr);
    return sink;
}

namespace {

bool IsFactory(GstElement* element, const char* prefix) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* name =
        factory != nullptr ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
    return name != nullptr && g_str_has_prefix(name, prefix);
}

}  // namespace

bool HasNoRealSoundOutput(GstElement* playbin) {
    GstElement* sink = nullptr;
    g_object_get(playbin, "audio-sink", &sink, nullptr);
    if (sink == nullptr) {
        return false;
    }
    bool fake = false;
    if (IsFactory(sink, "autoaudiosink") && GST_IS_BIN(sink)) {
        GstIterator* children = gst_bin_iterate_elements(GST_BIN(sink));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
            fake = fake || IsFactory(GST_ELEMENT(g_value_get_object(&item)), "fake");
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(children);
    }
    gst_object_unref(sink);
    return fake;
}

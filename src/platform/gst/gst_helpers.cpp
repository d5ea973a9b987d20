/*
 * A job runner and small GLib and GStreamer helpers for the audio device. The runner keeps its
 * queue in a shared block, so the worker thread, started by the first Run, can keep using it after
 * the runner is gone. Jobs leave the front of a deque under one mutex and run with the lock
 * released, so Run can queue more while a job blocks. The destructor marks the runner stopping and
 * waits up to two seconds for the queue to drain, then joins the worker or lets it go. The rest
 * attach and remove sources on the calling thread's main context, format error text, build the
 * audio sink, and tell whether autoaudiosink fell back to a fake sink.
 */
#include "platform/gst/gst_helpers.h"

#include <deque>
#include <system_error>

struct GstJobRunner::State {
    std::mutex mutex;
    std::condition_variable wake;  // a job was queued, or the runner is gone
    std::condition_variable idle;  // the queue ran empty
    std::deque<std::function<void()>> jobs;
    // WaitIdle needs this because the queue is already empty while the last job still runs.
    bool busy = false;  // the worker is running a job
    bool stopping = false;
};

GstJobRunner::GstJobRunner() : state_(std::make_shared<State>()) {}

GstJobRunner::~GstJobRunner() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // No worker exists if Run was never called or every attempt to make the thread failed, so
    // there is nothing to wait for.
    if (!worker_.joinable()) {
        return;
    }
    // A worker stuck in a sound output that never answers must not hold up the program's end:
    // it is let go and ends by itself after its last job, keeping the state it shares.
    if (WaitIdle(std::chrono::seconds(2))) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

void GstJobRunner::Work(const std::shared_ptr<State>& state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    while (true) {
        state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        // Once stopping, the worker still takes jobs until the queue is empty, so Release jobs
        // queued late still take their pipelines down.
        if (state->jobs.empty()) {
            return;  // stopping, and nothing left to do
        }
        std::function<void()> job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->busy = true;
        // The lock is dropped for the job, so a job stuck in the sound output does not also block
        // Run or WaitIdle on the UI thread.
        lock.unlock();
        job();
        lock.lock();
        state->busy = false;
        // Idle is signalled only when the queue is empty and busy is cleared, which is exactly
        // WaitIdle's predicate.
        if (state->jobs.empty()) {
            state->idle.notify_all();
        }
    }
}

void GstJobRunner::Run(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
    }
    // The worker starts lazily on the first Run and is never replaced while it exists, so there is
    // only ever one.
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread(Work, state_);
        } catch (const std::system_error&) {
            // No thread to be had: run the queue here rather than leak the pipelines.
            std::unique_lock<std::mutex> lock(state_->mutex);
            // worker_ stays unjoinable here, so the next Run tries again to start a thread.
            while (!state_->jobs.empty()) {
                std::function<void()> next = std::move(state_->jobs.front());
                state_->jobs.pop_front();
                lock.unlock();
                next();
                lock.lock();
            }
            state_->idle.notify_all();
            return;
        }
    }
    state_->wake.notify_one();
}

void GstJobRunner::Release(GstElement* pipeline) {
    if (pipeline == nullptr) {
        return;
    }
    // Jobs run in queue order, so a preroll queued earlier for this pipeline ends before this job
    // sets it to NULL.
    Run([pipeline] {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    });
}

bool GstJobRunner::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The predicate is checked before waiting, so an idle runner answers true at once; false means
    // the time-out passed with work left.
    return state_->idle.wait_for(lock, timeout,
                                 [this] { return state_->jobs.empty() && !state_->busy; });
}

guint AttachToThreadContext(GSource* source, GSourceFunc callback, gpointer data) {
    g_source_set_callback(source, callback, data, nullptr);
    // This is the thread-default context, or the global default when none was pushed, so the
    // source is dispatched by the calling thread's loop.
    GMainContext* context = g_main_context_ref_thread_default();
    const guint id = g_source_attach(source, context);
    g_main_context_unref(context);
    // The attached context holds its own reference to the source, so dropping ours leaves the
    // context the only owner.
    g_source_unref(source);
    return id;
}

void RemoveSource(guint& id) {
    if (id == 0) {
        return;
    }
    GMainContext* context = g_main_context_ref_thread_default();
    // A lookup by an id whose source has already gone finds nothing, so a stale id is tolerated.
    GSource* source = g_main_context_find_source_by_id(context, id);
    if (source != nullptr) {
        g_source_destroy(source);
    }
    g_main_context_unref(context);
    // Zeroing the caller's id makes a second call do nothing.
    id = 0;
}

std::string GErrorText(const GError* error, const std::string& path) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "";
    if (!path.empty()) {
        // Example: message "No such file" and path "/a.mp3" give "No such file ('/a.mp3')"; with
        // no message the text is just "('/a.mp3')".
        text += (text.empty() ? "" : " ") + std::string("('") + path + "')";
    }
    return text;
}

namespace {

// Names the stream of whichever real sink autoaudiosink picks (PulseAudio or PipeWire's).
void NameStream(GstBin*, GstElement* element, gpointer) {
    GObjectClass* type = G_OBJECT_GET_CLASS(element);
    // Which child autoaudiosink adds varies, so each property is looked up by name before it is
    // set.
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
    // An empty SOMNICUE_AUDIO_SINK is treated as unset.
    if (description != nullptr && description[0] != '\0') {
        GError* parseError = nullptr;
        GstElement* sink = gst_parse_bin_from_description(description, TRUE, &parseError);
        // The parser can return an element together with an error; both cases count as failure and
        // the element is dropped.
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
    // The handler sees each child autoaudiosink adds, so the chosen sink is named whichever one it
    // is.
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
    // g_object_get hands back a new reference, dropped below.
    g_object_get(playbin, "audio-sink", &sink, nullptr);
    if (sink == nullptr) {
        return false;
    }
    bool fake = false;
    // Only autoaudiosink is inspected, and only its direct children; a sink chosen through
    // SOMNICUE_AUDIO_SINK, such as fakesink, is never reported.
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

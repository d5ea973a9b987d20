/*
 * Measures the room's loudness from an input without keeping its samples: a parsed pipeline of
 * source, `audioconvert`, `level` and `fakesink` is built on the calling thread and run on the
 * system clock. Start wires a bus watch and a first-level timeout into the calling thread's
 * context, then hands the switch to PLAYING to the job runner. Bus messages go through
 * OnBusMessage to OnLevel, which passes the loudest channel's reading to `levels_`. Errors and the
 * timeout go through Fail, which stops and then calls `failure_`. Stop removes both sources and
 * gives the pipeline to the job runner.
 */
#include "platform/gst/gst_room_listener.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Nanoseconds, the unit of `level`'s interval property: 50 × 1,000,000 = 50,000,000.
constexpr guint64 kIntervalNs = 50 * GST_MSECOND;

// An unset and an empty variable both give `autoaudiosrc`; the text heads a parsed pipeline
// description, so it may be a whole chain of elements.
std::string SourceDescription() {
    const char* source = std::getenv("SOMNICUE_AUDIO_SOURCE");
    return source != nullptr && *source != '\0' ? source : "autoaudiosrc";
}

}  // namespace

// A failed init does not end construction: its text is kept, and the first Start reports it
// through the failure callback.
GstRoomListener::GstRoomListener() : jobs_(std::make_shared<GstJobRunner>()) {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        initError_ = "GStreamer could not be started: " + GErrorText(error, "");
        g_clear_error(&error);
    }
}

// Stop comes first, so neither callback reaches this object while it is torn down; the helper then
// gets up to two seconds to finish pending jobs.
GstRoomListener::~GstRoomListener() {
    Stop();
    jobs_->WaitIdle(std::chrono::seconds(2));
}

int64_t GstRoomListener::NowMs() const {
    return g_get_monotonic_time() / 1000;
}

// A second Start while listening is ignored and keeps the earlier callbacks; the callbacks are
// stored before the init check so that Fail can reach `failure_`.
void GstRoomListener::Start(Levels levels, Failure failure) {
    if (pipeline_ != nullptr) {
        return;
    }
    levels_ = std::move(levels);
    failure_ = std::move(failure);
    if (!initError_.empty()) {
        Fail(initError_);
        return;
    }
    // With no variable set this reads "autoaudiosrc ! audioconvert ! level post-messages=true
    // interval=50000000 ! fakesink sync=false".
    const std::string description =
        SourceDescription() +
        " ! audioconvert ! level post-messages=true interval=" + std::to_string(kIntervalNs) +
        " ! fakesink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // gst_parse_launch can return a pipeline together with a recoverable error; both cases count
    // as failure, and the half-built pipeline is dropped.
    if (pipeline == nullptr || error != nullptr) {
        const std::string why = "the microphone cannot be opened: " + GErrorText(error, "");
        g_clear_error(&error);
        if (pipeline != nullptr) {
            gst_object_unref(pipeline);
        }
        Fail(why);
        return;
    }
    // Takes the floating reference, so `pipeline_` owns exactly the one reference that Stop hands
    // to the job runner.
    gst_object_ref_sink(pipeline);
    // The monotonic system clock, so that the readings' times are NowMs's.
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    gst_object_unref(clock);
    pipeline_ = pipeline;

    GstBus* bus = gst_element_get_bus(pipeline_);
    GSource* watch = gst_bus_create_watch(bus);
    gst_object_unref(bus);
    watchId_ = AttachToThreadContext(
        watch, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(OnBusMessage)), this);
    // Armed before the helper starts PLAYING, so an input that stays stuck in that state change
    // still ends in a failure.
    noLevelId_ = AttachToThreadContext(g_timeout_source_new_seconds(kFirstLevelSeconds),
                                       &GstRoomListener::OnNoLevel, this);
    // Opening the input may wait on the sound server: the helper thread does it, and a failure
    // comes back over the bus as an error.
    auto* helperRef = GST_ELEMENT(gst_object_ref(pipeline_));
    jobs_->Run([helperRef] {
        gst_element_set_state(helperRef, GST_STATE_PLAYING);
        gst_object_unref(helperRef);
    });
}

// The sources go before the pipeline, so OnLevel, which reads `pipeline_`, is not dispatched after
// it is cleared; with nothing running, a call changes nothing.
void GstRoomListener::Stop() {
    RemoveSource(noLevelId_);
    RemoveSource(watchId_);
    if (pipeline_ != nullptr) {
        jobs_->Release(pipeline_);
        pipeline_ = nullptr;
    }
}

// `failure_` is copied first, so the callback may call Start again and replace `failure_` without
// destroying the function that is running.
void GstRoomListener::Fail(const std::string& why) {
    Stop();
    const Failure failure = failure_;
    if (failure) {
        failure(why);
    }
}

// The id is cleared because returning REMOVE ends this source, so Stop inside Fail must not remove
// it a second time.
gboolean GstRoomListener::OnNoLevel(gpointer data) {
    auto* self = static_cast<GstRoomListener*>(data);
    self->noLevelId_ = 0;  // this source ends with the answer below
    self->Fail("the microphone gave no level");
    return G_SOURCE_REMOVE;
}

gboolean GstRoomListener::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<GstRoomListener*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ELEMENT: {
            const GstStructure* structure = gst_message_get_structure(message);
            if (structure != nullptr && gst_structure_has_name(structure, "level")) {
                self->OnLevel(structure);
            }
            break;
        }
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            const std::string why = "the microphone failed: " + GErrorText(error, "");
            g_clear_error(&error);
            self->watchId_ = 0;  // this watch ends with the answer below
            self->Fail(why);
            return G_SOURCE_REMOVE;
        }
        default:
            break;
    }
    // Stopped by a reading's receiver: the watch is gone already.
    return self->watchId_ != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void GstRoomListener::OnLevel(const GstStructure* level) {
    const GValue* rms = gst_structure_get_value(level, "rms");
    if (rms == nullptr || !G_VALUE_HOLDS_BOXED(rms)) {
        return;
    }
    // The loudest channel; GValueArray is what the level element posts.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto* channels = static_cast<GValueArray*>(g_value_get_boxed(rms));
    if (channels == nullptr || channels->n_values == 0) {
        return;
    }
    // Lower than any dB value, so the loop keeps the loudest channel; channels at −40 and −25 give
    // −25.
    double db = -1e9;
    for (guint i = 0; i < channels->n_values; ++i) {
        db = std::max(db, g_value_get_double(g_value_array_get_nth(channels, i)));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    RemoveSource(noLevelId_);
    // The end of the measured stretch on the pipeline's (monotonic) clock; its arrival when the
    // pipeline has no time yet.
    RoomLevel reading{NowMs(), db};
    GstClockTime end = GST_CLOCK_TIME_NONE;
    // The base time is 0 until the pipeline has run, and then the arrival time is kept; with a
    // base of 1000 s and an endtime of 2.05 s, the reading is 1,002,050,000,000 ns / 1,000,000 =
    // 1,002,050 ms.
    const GstClockTime base = gst_element_get_base_time(pipeline_);
    if (gst_structure_get_clock_time(level, "endtime", &end) && GST_CLOCK_TIME_IS_VALID(end) &&
        GST_CLOCK_TIME_IS_VALID(base) && base != 0) {
        reading.atMs = static_cast<int64_t>((base + end) / GST_MSECOND);
    }
    if (levels_) {
        levels_(reading);
    }
}

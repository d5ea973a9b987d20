// Opening a file on the GStreamer device: building the playbin, and learning from its bus, with a
// time-out, when it has prerolled.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/gst/gst_audio_device.h"
#include "platform/gst/gst_sound_filter.h"

namespace {

constexpr int kPlayFlagAudio = 0x02;  // GST_PLAY_FLAG_AUDIO; the volume is the sound filter's
constexpr const char* kStateResult = "somnicue-state-result";

DeviceResult ErrnoFailure(int error, const std::string& path) {
    return DeviceResult::Failure(error, std::strerror(error) + std::string(" ('") + path + "')");
}

// Only regular files are handed to GStreamer: a pipe named like a sound file would block it.
DeviceResult CheckFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return ErrnoFailure(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        return ErrnoFailure(EISDIR, path);
    }
    if (!S_ISREG(info.st_mode)) {
        return DeviceResult::Failure(EINVAL, "Not a regular file ('" + path + "')");
    }
    return DeviceResult::Success();
}

// "5 seconds", "1.5 seconds".
std::string SecondsText(int milliseconds) {
    std::string text = std::to_string(milliseconds / 1000);
    if (milliseconds % 1000 != 0) {
        text += "." + std::to_string(milliseconds % 1000 / 100);
    }
    return text + (milliseconds == 1000 ? " second" : " seconds");
}
}  // namespace

DeviceResult GstAudioDevice::Open(const std::string& path) {
    Close();
    if (!initError_.empty()) {
        return DeviceResult::Failure(EIO, initError_);
    }
    DeviceResult result = CheckFile(path);
    if (!result.ok) {
        return result;
    }
    path_ = path;
    volume_ = 1000;
    result = StartPipeline();
    leadInMs_ = 0;  // only the first start after the open is led in
    if (result.ok) {
        open_ = true;
        mode_ = PlayerMode::mpStopped;
    }
    return result;
}

DeviceResult GstAudioDevice::StartPipeline() {
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (pipeline == nullptr) {
        return DeviceResult::Failure(EIO,
                                     "GStreamer's playbin is missing (gstreamer1.0-plugins-base)");
    }
    gst_object_ref_sink(pipeline);
    const SoundFilter filter = MakeSoundFilter(fadeInMs_, leadInMs_);
    if (filter.element == nullptr) {
        gst_object_unref(pipeline);
        return DeviceResult::Failure(EIO,
                                     "GStreamer's volume element is missing "
                                     "(gstreamer1.0-plugins-base)");
    }
    prerollVolume_ = volume_;
    g_object_set(filter.level, "volume", volume_ / 1000.0, nullptr);
    g_object_set(pipeline, "audio-filter", filter.element, "flags", kPlayFlagAudio, nullptr);
    std::string sinkError;
    GstElement* sink = MakeAudioSink(sinkError);
    if (sink == nullptr) {
        gst_object_unref(filter.level);
        gst_object_unref(pipeline);
        return DeviceResult::Failure(EINVAL, sinkError);
    }
    GError* uriError = nullptr;
    gchar* uri = gst_filename_to_uri(path_.c_str(), &uriError);
    if (uri == nullptr) {
        DeviceResult failure = DeviceResult::Failure(uriError != nullptr ? uriError->code : EINVAL,
                                                     GErrorText(uriError, path_));
        g_clear_error(&uriError);
        gst_object_unref(sink);
        gst_object_unref(filter.level);
        gst_object_unref(pipeline);
        return failure;
    }
    g_object_set(pipeline, "uri", uri, "audio-sink", sink, nullptr);
    g_free(uri);

    pipeline_ = pipeline;
    level_ = filter.level;
    fresh_ = true;
    lengthMs_ = 0;
    preparing_ = true;
    GstBus* bus = gst_element_get_bus(pipeline_);
    GSource* watch = gst_bus_create_watch(bus);
    gst_object_unref(bus);
    watchId_ = AttachToThreadContext(
        watch, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(OnBusMessage)), this);
    timeoutId_ = AttachToThreadContext(g_timeout_source_new(static_cast<guint>(openTimeoutMs_)),
                                       OnOpenTimeout, this);

    // The state change may block inside the sound output, so it runs on the helper thread with
    // its own reference; the answer comes back over the bus. A pipeline released meanwhile is
    // taken down by a job queued behind this one.
    GstElement* helperRef = GST_ELEMENT(gst_object_ref(pipeline_));
    jobs_->Run([helperRef] {
        const GstStateChangeReturn answer = gst_element_set_state(helperRef, GST_STATE_PAUSED);
        GstStructure* report = gst_structure_new(kStateResult, "answer", G_TYPE_INT,
                                                 static_cast<int>(answer), nullptr);
        gst_element_post_message(helperRef,
                                 gst_message_new_application(GST_OBJECT(helperRef), report));
        gst_object_unref(helperRef);
    });
    return DeviceResult::Success();
}

gboolean GstAudioDevice::OnStateAnswer(GstMessage* message) {
    const GstStructure* report = gst_message_get_structure(message);
    if (report == nullptr || !gst_structure_has_name(report, kStateResult)) {
        return G_SOURCE_CONTINUE;
    }
    int answer = GST_STATE_CHANGE_ASYNC;
    gst_structure_get_int(report, "answer", &answer);
    if (answer == GST_STATE_CHANGE_FAILURE) {
        // An element's own error, which says more, is posted before this answer and has ended
        // the open already when there was one.
        return Prepared(
            DeviceResult::Failure(EIO, "The sound could not be started ('" + path_ + "')"));
    }
    if (answer != GST_STATE_CHANGE_ASYNC) {
        return Prepared(DeviceResult::Success());  // reached PAUSED without prerolling
    }
    return G_SOURCE_CONTINUE;
}

gboolean GstAudioDevice::OnOpenTimeout(gpointer data) {
    auto* self = static_cast<GstAudioDevice*>(data);
    self->timeoutId_ = 0;
    if (self->preparing_) {
        self->Prepared(DeviceResult::Failure(ETIMEDOUT, "The sound output did not answer within " +
                                                            SecondsText(self->openTimeoutMs_) +
                                                            " ('" + self->path_ + "')"));
    }
    return G_SOURCE_REMOVE;
}

gboolean GstAudioDevice::Prepared(DeviceResult result) {
    preparing_ = false;
    RemoveSource(timeoutId_);
    if (result.ok) {
        result = CheckPrerolled();
    }
    if (result.ok) {
        gint64 duration = 0;
        lengthMs_ =
            gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0
                ? duration / GST_MSECOND
                : 0;  // a file that plays but hides its length is still played
        if (mode_ == PlayerMode::mpPlaying) {
            OnStart(this);
        }
        return G_SOURCE_CONTINUE;
    }
    if (mode_ == PlayerMode::mpPlaying || mode_ == PlayerMode::mpPaused) {
        return Finish(result);  // the play asked for ends with the open's error
    }
    // Not playing yet: Play answers the error. The watch may be the caller; it ends by the
    // return value.
    watchId_ = 0;
    ReleasePipeline();
    openError_ = result;
    return G_SOURCE_REMOVE;
}

DeviceResult GstAudioDevice::CheckPrerolled() {
    gint audioStreams = 0;
    g_object_get(pipeline_, "n-audio", &audioStreams, nullptr);
    if (audioStreams < 1) {
        return DeviceResult::Failure(
            GST_STREAM_ERROR_TYPE_NOT_FOUND,
            "The file holds no sound that can be played ('" + path_ + "')");
    }
    if (HasNoRealSoundOutput(pipeline_)) {
        // Playing into nothing would report sounds the sleeper never hears.
        return DeviceResult::Failure(GST_RESOURCE_ERROR_OPEN_WRITE,
                                     "No sound output could be opened (no PulseAudio, "
                                     "PipeWire or ALSA device answered)");
    }
    return DeviceResult::Success();
}

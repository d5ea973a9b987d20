// Opening a file on the GStreamer device: building the playbin and waiting, with a time-out,
// until it has prerolled.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>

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

// Shared between an open and the helper thread bringing the pipeline up: whoever comes second
// takes the pipeline down.
struct OpenJob {
    std::mutex mutex;
    bool finished = false;
    bool abandoned = false;
};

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

    // The state change may block inside the sound output, so it runs on a helper thread with its
    // own reference; the answer comes back over the bus.
    auto job = std::make_shared<OpenJob>();
    GstElement* helperRef = GST_ELEMENT(gst_object_ref(pipeline));
    jobs_->Run([helperRef, job] {
        const GstStateChangeReturn answer = gst_element_set_state(helperRef, GST_STATE_PAUSED);
        bool abandoned = false;
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            job->finished = true;
            abandoned = job->abandoned;
        }
        if (abandoned) {
            gst_element_set_state(helperRef, GST_STATE_NULL);
        } else {
            GstStructure* report = gst_structure_new(kStateResult, "answer", G_TYPE_INT,
                                                     static_cast<int>(answer), nullptr);
            gst_element_post_message(helperRef,
                                     gst_message_new_application(GST_OBJECT(helperRef), report));
        }
        gst_object_unref(helperRef);
    });

    DeviceResult result = WaitForPreroll(pipeline);
    if (!result.ok) {
        std::lock_guard<std::mutex> lock(job->mutex);
        if (job->finished) {
            jobs_->Release(pipeline);
        } else {
            job->abandoned = true;  // the helper thread takes it down once it gets free
            gst_object_unref(pipeline);
        }
        gst_object_unref(filter.level);
        return result;
    }
    pipeline_ = pipeline;
    level_ = filter.level;
    fresh_ = true;
    gint64 duration = 0;
    lengthMs_ = gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0
                    ? duration / GST_MSECOND
                    : 0;  // a file that plays but hides its length is still played
    return result;
}

DeviceResult GstAudioDevice::WaitForPreroll(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    const GstClockTime deadline = gst_util_get_timestamp() + openTimeoutMs_ * GST_MSECOND;
    const auto types = static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE |
                                                   GST_MESSAGE_APPLICATION);
    DeviceResult result =
        DeviceResult::Failure(ETIMEDOUT, "The sound output did not answer within " +
                                             SecondsText(openTimeoutMs_) + " ('" + path_ + "')");
    bool waiting = true;
    while (waiting) {
        const GstClockTime now = gst_util_get_timestamp();
        GstMessage* message =
            now < deadline ? gst_bus_timed_pop_filtered(bus, deadline - now, types) : nullptr;
        if (message == nullptr) {
            break;  // time is up
        }
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            result = DeviceResult::Failure(error != nullptr ? error->code : EIO,
                                           GErrorText(error, path_));
            g_clear_error(&error);
            waiting = false;
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE &&
                   GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline)) {
            result = DeviceResult::Success();
            waiting = false;
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_APPLICATION &&
                   gst_structure_has_name(gst_message_get_structure(message), kStateResult)) {
            int answer = GST_STATE_CHANGE_ASYNC;
            gst_structure_get_int(gst_message_get_structure(message), "answer", &answer);
            if (answer == GST_STATE_CHANGE_FAILURE) {
                result =
                    DeviceResult::Failure(EIO, "The sound could not be started ('" + path_ + "')");
                // An element's own error message usually follows at once and says more.
                GstMessage* detail =
                    gst_bus_timed_pop_filtered(bus, 50 * GST_MSECOND, GST_MESSAGE_ERROR);
                if (detail != nullptr) {
                    GError* error = nullptr;
                    gst_message_parse_error(detail, &error, nullptr);
                    result = DeviceResult::Failure(error != nullptr ? error->code : EIO,
                                                   GErrorText(error, path_));
                    g_clear_error(&error);
                    gst_message_unref(detail);
                }
                waiting = false;
            } else if (answer != GST_STATE_CHANGE_ASYNC) {
                result = DeviceResult::Success();  // reached PAUSED without prerolling
                waiting = false;
            }
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (result.ok) {
        gint audioStreams = 0;
        g_object_get(pipeline, "n-audio", &audioStreams, nullptr);
        if (audioStreams < 1) {
            result = DeviceResult::Failure(
                GST_STREAM_ERROR_TYPE_NOT_FOUND,
                "The file holds no sound that can be played ('" + path_ + "')");
        } else if (HasNoRealSoundOutput(pipeline)) {
            // Playing into nothing would report sounds the sleeper never hears.
            result = DeviceResult::Failure(GST_RESOURCE_ERROR_OPEN_WRITE,
                                           "No sound output could be opened (no PulseAudio, "
                                           "PipeWire or ALSA device answered)");
        }
    }
    return result;
}

/*
 * A GStreamer-backed sound device. Play, Stop, Pause, Resume and the queries answer EBADF while no
 * file is open. Play rebuilds a released pipeline, then sets it playing from a high-priority idle
 * source. Bus messages drive the rest: during preparation, ASYNC_DONE and errors go to Prepared;
 * afterwards, end of stream and errors go to Finish, which releases the pipeline and then calls
 * the stored notice. ReleasePipeline removes every event-loop source and hands the pipeline to the
 * shared job runner, so the source ids, preparing_ and pipeline_ hold the device's state.
 */
#include "platform/gst/gst_audio_device.h"

#include <algorithm>
#include <cerrno>

namespace {

// Answers every call made before an open or after Close.
DeviceResult NotOpen() {
    return DeviceResult::Failure(EBADF, "No sound file is open.");
}

}  // namespace
GstAudioDevice::GstAudioDevice(std::shared_ptr<GstJobRunner> jobs, int openTimeoutMs,
                               std::string initError)
    : jobs_(std::move(jobs)), openTimeoutMs_(openTimeoutMs), initError_(std::move(initError)) {}

// The idle and bus sources carry this device as their data, so they are removed here before it
// goes.
GstAudioDevice::~GstAudioDevice() {
    ReleasePipeline();
}
DeviceResult GstAudioDevice::Close() {
    ReleasePipeline();
    // The next open starts without the old failure. Close succeeds even when nothing is open.
    openError_ = DeviceResult::Success();
    open_ = false;
    mode_ = PlayerMode::mpUnknown;
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::Play(std::function<void(const DeviceResult&)> notice) {
    if (!open_) {
        return NotOpen();
    }
    // A failed open keeps its error, and each Play repeats it.
    if (!openError_.ok) {
        return openError_;
    }
    if (pipeline_ == nullptr) {
        // Stopped earlier: play from the start again.
        DeviceResult result = StartPipeline();
        if (!result.ok) {
            return result;
        }
    }
    // At most one start is pending. A notice from an earlier Play is replaced without being
    // called.
    RemoveSource(startId_);
    notice_ = std::move(notice);
    mode_ = PlayerMode::mpPlaying;
    if (!preparing_) {
        // The pipeline starts from the event loop, so a volume set right after Play is in place
        // before the first sound is heard. While it is still being prepared, Prepared starts it.
        GSource* start = g_idle_source_new();
        g_source_set_priority(start, G_PRIORITY_HIGH);
        startId_ = AttachToThreadContext(start, OnStart, this);
    }
    return DeviceResult::Success();
}

gboolean GstAudioDevice::OnStart(gpointer data) {
    auto* self = static_cast<GstAudioDevice*>(data);
    // The id is cleared because this source is ending, so a later RemoveSource does not touch it.
    // Resume also calls this directly, with no source.
    self->startId_ = 0;
    // The pipeline may have been released meanwhile, or it may still be preparing, in which case
    // Prepared starts it.
    if (self->pipeline_ != nullptr && !self->preparing_) {
        // fresh_ marks the first start after preroll. If the volume was prerolled at 500 and set
        // to 800 after Play, the flush seek to 0 redoes the first buffer at 0.8.
        if (self->fresh_ && self->volume_ != self->prerollVolume_) {
            // The prerolled first buffer passed the volume at its old level: take it again.
            gst_element_seek_simple(self->pipeline_, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
        }
        self->fresh_ = false;
        gst_element_set_state(self->pipeline_, GST_STATE_PLAYING);
    }
    return G_SOURCE_REMOVE;
}

gboolean GstAudioDevice::OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<GstAudioDevice*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            // End of stream during preparation is ignored; only a started sound finishes.
            return self->preparing_ ? G_SOURCE_CONTINUE : self->Finish(DeviceResult::Success());
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            // The error's code is used, or EIO when the message carries no error.
            DeviceResult failure = DeviceResult::Failure(error != nullptr ? error->code : EIO,
                                                         GErrorText(error, self->path_));
            g_clear_error(&error);
            return self->preparing_ ? self->Prepared(failure) : self->Finish(failure);
        }
        case GST_MESSAGE_ASYNC_DONE:
            // ASYNC_DONE from a child element is skipped; only the pipeline's own ends
            // preparation.
            if (self->preparing_ && GST_MESSAGE_SRC(message) == GST_OBJECT(self->pipeline_)) {
                return self->Prepared(DeviceResult::Success());
            }
            return G_SOURCE_CONTINUE;
        case GST_MESSAGE_APPLICATION:
            return self->preparing_ ? self->OnStateAnswer(message) : G_SOURCE_CONTINUE;
        default:
            return G_SOURCE_CONTINUE;
    }
}

gboolean GstAudioDevice::Finish(const DeviceResult& result) {
    // The watch ends by the return value below; everything else is done before the notice,
    // which may destroy this device.
    const std::function<void(const DeviceResult&)> notice = std::move(notice_);
    watchId_ = 0;
    // ReleasePipeline clears notice_, which is why the notice was moved out first. watchId_ is
    // zeroed so the watch being dispatched is not removed here.
    ReleasePipeline();
    mode_ = PlayerMode::mpStopped;
    if (notice) {
        notice(result);
    }
    return G_SOURCE_REMOVE;
}

DeviceResult GstAudioDevice::Stop() {
    if (!open_) {
        return NotOpen();
    }
    // The stored notice is dropped without being called, and the next Play starts again from the
    // beginning.
    ReleasePipeline();
    mode_ = PlayerMode::mpStopped;
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::Pause() {
    if (!open_) {
        return NotOpen();
    }
    if (mode_ == PlayerMode::mpPlaying && pipeline_ != nullptr) {
        // A start not yet run, or still preparing, never reaches PLAYING once its idle source is
        // removed.
        if (startId_ != 0 || preparing_) {
            RemoveSource(startId_);  // not started yet: it simply stays prerolled
        } else {
            gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        }
        mode_ = PlayerMode::mpPaused;
    }
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::Resume() {
    if (!open_) {
        return NotOpen();
    }
    if (mode_ == PlayerMode::mpPaused && pipeline_ != nullptr) {
        // Goes through OnStart, so a volume changed while paused before the first start gets the
        // same re-seek.
        OnStart(this);
        mode_ = PlayerMode::mpPlaying;
    }
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::LengthMs(int64_t& milliseconds) {
    if (!open_) {
        return NotOpen();
    }
    GMainContext* context = g_main_context_ref_thread_default();
    // Dispatches the thread's own loop so the bus messages that end preparation can arrive.
    while (preparing_) {
        g_main_context_iteration(context, TRUE);  // the open's time-out bounds this
    }
    g_main_context_unref(context);
    if (!openError_.ok) {
        return openError_;
    }
    milliseconds = lengthMs_;
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::PositionMs(int64_t& milliseconds) {
    if (!open_) {
        return NotOpen();
    }
    gint64 position = 0;
    // Gives 0 when there is no pipeline, the query fails or the position is not positive.
    // Nanoseconds become milliseconds: 2,500,000,000 gives 2500.
    milliseconds = pipeline_ != nullptr &&
                           gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) &&
                           position > 0
                       ? position / GST_MSECOND
                       : 0;
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::SetVolume(int volume) {
    if (!open_) {
        return NotOpen();
    }
    // Stored even with no volume element, so GetVolume answers it. 1200 becomes 1000, which maps
    // to 1.0, and -5 becomes 0.
    volume_ = std::clamp(volume, 0, 1000);
    if (level_ != nullptr) {
        g_object_set(level_, "volume", volume_ / 1000.0, nullptr);
    }
    return DeviceResult::Success();
}

DeviceResult GstAudioDevice::GetVolume(int& volume) {
    if (!open_) {
        return NotOpen();
    }
    volume = volume_;
    return DeviceResult::Success();
}

void GstAudioDevice::ReleasePipeline() {
    // The sources go first, so no callback finds a freed pipeline or level element.
    RemoveSource(watchId_);
    RemoveSource(startId_);
    RemoveSource(timeoutId_);
    // Clearing preparing_ ends any LengthMs wait.
    preparing_ = false;
    notice_ = nullptr;
    if (level_ != nullptr) {
        gst_object_unref(level_);
        level_ = nullptr;
    }
    if (pipeline_ != nullptr) {
        // The pipeline is not unreferenced here; the shared job runner takes it down, and the
        // backend's destructor waits for it.
        jobs_->Release(pipeline_);
        pipeline_ = nullptr;
    }
}

/*
 * Records a mono take from a chosen input, then trims it to its sound, normalises its loudness and
 * writes it as MP3. The public methods change `status` under the mutex on the caller's thread and
 * queue work on the job runner. There Shared's ListInputs, Record and Finish run one after
 * another. Each queued job holds `shared_`, so the work outlives the recorder. GStreamer's
 * streaming threads reach only the mutex-guarded fields and the atomic `peak`, through OnHandoff
 * and OnBusMessage. Status is polled: it takes the peak, and when the input has ended it calls
 * Stop itself, so a take whose input ends finishes only if someone polls.
 */
#include "platform/gst/gst_voice_recorder.h"

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "core/sound/sound_edit.h"
#include "platform/gst/gst_helpers.h"
#include "platform/gst/gst_mp3_codec.h"
#include "platform/gst/recording_inputs.h"
#include "platform/loudness/loudness_normaliser.h"

namespace {

// Room for the encoder: MP3 frames may peak a few tenths of a dB above the samples they encode.
constexpr double kEncoderMargin = 0.5;

// F32LE, interleaved and one channel, which is what OnHandoff relies on when it reads each buffer
// as a plain array of floats.
std::string Caps() {
    return "audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=" +
           std::to_string(GstVoiceRecorder::kRate);
}

// Errors are swallowed, so a missing file or an empty path does nothing.
void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // gone already is as good
}

// Called at the start of each job that needs GStreamer, since the constructor does no GStreamer
// work; a later call after a successful init returns true again.
bool EnsureGstreamer(std::string& error) {
    GError* gerror = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gerror)) {
        error = "GStreamer could not be started: " + GErrorText(gerror, "");
        g_clear_error(&gerror);
        return false;
    }
    return true;
}

}  // namespace

// The mutex guards `status`, `samples`, `sourceEnded`, `sourceError` and `finishQueued`. The
// streaming thread raises `peak` without the lock, and Status resets it.
struct GstVoiceRecorder::Shared {
    std::mutex mutex;
    RecorderStatus status;
    std::vector<float> samples;
    std::atomic<float> peak{0};
    bool sourceEnded = false;  // end of stream, or the longest length reached
    std::string sourceError;
    // Set by Stop, so only one Finish is queued per take; Start clears it for the next take.
    bool finishQueued = false;
    // Only the recorder's thread touches these.
    GstElement* pipeline = nullptr;
    std::vector<GstDevice*> devices;

    // Runs wherever the last reference is dropped, on the caller's thread or in a job.
    ~Shared() {
        StopPipeline();
        ForgetDevices();
    }

    void StopPipeline() {
        if (pipeline != nullptr) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
            pipeline = nullptr;
        }
    }

    void ForgetDevices() {
        for (GstDevice* device : devices) {
            gst_object_unref(device);
        }
        devices.clear();
    }

    // The samples are dropped, but `takePath` is kept.
    void Fail(const std::string& error) {
        std::lock_guard<std::mutex> lock(mutex);
        status.phase = RecorderStatus::Phase::Failed;
        status.error = error;
        samples.clear();
    }

    void ListInputs();
    // The sound server's inputs, each device kept in `devices` at its id's place.
    std::vector<FoundInput> FindDevices();
    void Record(const std::string& inputId);
    void Finish();
    GstElement* MakeSource(const std::string& inputId, std::string& error);

    static void OnHandoff(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer data);
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer data);
};

// The test variable replaces the device list entirely; with no devices found, the default source
// is offered as a pipeline input.
void GstVoiceRecorder::Shared::ListInputs() {
    std::vector<RecordingInput> inputs;
    std::string error;
    if (!EnsureGstreamer(error)) {
        Fail(error);
        return;
    }
    // The old devices are dropped before the search, so the new ids count from device:0 again.
    ForgetDevices();
    if (const char* source = std::getenv("SOMNICUE_AUDIO_SOURCE"); source && *source) {
        inputs.push_back({kPipelineInputPrefix + std::string(source), "Test input", true});
    } else {
        inputs = OfferedRecordingInputs(FindDevices());
        if (inputs.empty()) {
            inputs.push_back(
                {kPipelineInputPrefix + std::string("autoaudiosrc"), "Default input", true});
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    status.inputs = std::move(inputs);
    status.inputsListed = true;
}

std::vector<FoundInput> GstVoiceRecorder::Shared::FindDevices() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    // Started, the monitor's providers ask the sound server which input is its default; a mere
    // probe does not, and lists the inputs in no useful order (the newest first, on PulseAudio).
    // Starting waits for the server's answer: this is the recorder's thread.
    const bool started = gst_device_monitor_start(monitor) != FALSE;
    GList* found = gst_device_monitor_get_devices(monitor);  // a probe when not started
    std::vector<FoundInput> inputs;
    for (GList* item = found; item != nullptr; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        FoundInput input;
        // The index is taken before the push, so the first device is "device:0", the second
        // "device:1", and so on, matching its place in `devices`.
        input.id = "device:" + std::to_string(devices.size());
        gchar* name = gst_device_get_display_name(device);
        input.name = name != nullptr ? name : "?";
        g_free(name);
        if (GstStructure* properties = gst_device_get_properties(device)) {
            gboolean isDefault = FALSE;
            gst_structure_get_boolean(properties, "is-default", &isDefault);
            input.isDefault = isDefault != FALSE;
            // PulseAudio's word, also given by PipeWire's PulseAudio server.
            const gchar* kind = gst_structure_get_string(properties, "device.class");
            input.isMonitor = kind != nullptr && std::strcmp(kind, "monitor") == 0;
            gst_structure_free(properties);
        }
        // The list holds a reference to each device; only the list itself is freed below, and
        // `devices` keeps that reference.
        devices.push_back(device);  // the list's reference, kept
        inputs.push_back(std::move(input));
    }
    g_list_free(found);
    if (started) {
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return inputs;
}

// There are two id forms: a pipeline description after the prefix, parsed into a bin with ghost
// pads, or "device:" and an index into `devices`. A number that does not parse reads as index 0;
// an index out of range or a failed element gives the "no longer there" message.
GstElement* GstVoiceRecorder::Shared::MakeSource(const std::string& inputId, std::string& error) {
    const std::string prefix = kPipelineInputPrefix;
    if (inputId.rfind(prefix, 0) == 0) {
        GError* gerror = nullptr;
        GstElement* bin =
            gst_parse_bin_from_description(inputId.substr(prefix.size()).c_str(), TRUE, &gerror);
        if (bin == nullptr || gerror != nullptr) {
            error = "The input could not be opened (" + GErrorText(gerror, "") + ")";
            g_clear_error(&gerror);
            if (bin != nullptr) {
                gst_object_unref(bin);
            }
            return nullptr;
        }
        return bin;
    }
    const std::string devicePrefix = "device:";
    if (inputId.rfind(devicePrefix, 0) == 0) {
        const auto index = std::strtoul(inputId.c_str() + devicePrefix.size(), nullptr, 10);
        if (index < devices.size()) {
            if (GstElement* element = gst_device_create_element(devices[index], nullptr)) {
                return element;
            }
        }
    }
    error = "The input is no longer there. Please choose another.";
    return nullptr;
}

// Leftover pipelines are stopped first. The phase check skips a take that Discard set back to Idle
// between Start and this job.
void GstVoiceRecorder::Shared::Record(const std::string& inputId) {
    StopPipeline();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (status.phase != RecorderStatus::Phase::Starting) {
            return;  // discarded before it began
        }
        samples.clear();
        sourceEnded = false;
        sourceError.clear();
    }
    std::string error;
    if (!EnsureGstreamer(error)) {
        Fail(error);
        return;
    }
    GstElement* source = MakeSource(inputId, error);
    if (source == nullptr) {
        Fail(error);
        return;
    }
    GError* gerror = nullptr;
    // The tail converts and resamples to Caps. `sync=false` lets buffers reach the handoff as fast
    // as the input gives them.
    GstElement* tail =
        gst_parse_bin_from_description(("audioconvert ! audioresample ! " + Caps() +
                                        " ! fakesink name=out sync=false signal-handoffs=true")
                                           .c_str(),
                                       TRUE, &gerror);
    if (tail == nullptr || gerror != nullptr) {
        Fail("GStreamer is missing a part (" + GErrorText(gerror, "") + ")");
        g_clear_error(&gerror);
        if (tail != nullptr) {
            gst_object_unref(tail);
        }
        gst_object_unref(source);
        return;
    }
    // Once added, the pipeline owns source and tail, so on a failed link StopPipeline frees both.
    pipeline = gst_pipeline_new("somnicue-recorder");
    gst_bin_add_many(GST_BIN(pipeline), source, tail, nullptr);
    if (!gst_element_link(source, tail)) {
        StopPipeline();
        Fail("The input gives no sound that can be recorded.");
        return;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(tail), "out");
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), this);
    gst_object_unref(sink);
    GstBus* bus = gst_element_get_bus(pipeline);
    // A sync handler runs on the thread that posts, so no main loop is needed. Errors during the
    // state change below are in `sourceError` by the time it returns.
    gst_bus_set_sync_handler(bus, OnBusMessage, this, nullptr);
    gst_object_unref(bus);
    // Blocks while the sound server opens the input: this is the recorder's thread.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        std::string reason;
        {
            std::lock_guard<std::mutex> lock(mutex);
            reason = sourceError;
        }
        StopPipeline();
        Fail(reason.empty() ? "The input could not be opened." : reason);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Only a take still Starting moves on; a Discard that set Idle meanwhile is left as it is.
    if (status.phase == RecorderStatus::Phase::Starting) {
        status.phase = RecorderStatus::Phase::Recording;
    }
}

// Runs on the streaming thread for each buffer.
void GstVoiceRecorder::Shared::OnHandoff(GstElement* /*sink*/, GstBuffer* buffer, GstPad* /*pad*/,
                                         gpointer data) {
    auto* self = static_cast<Shared*>(data);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        return;
    }
    const auto* values = reinterpret_cast<const float*>(map.data);
    const std::size_t count = map.size / sizeof(float);
    float peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::fabs(values[i]));
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        // `samples` never grows past the limit, so this does not underflow. With a limit of
        // 2,880,000 samples, 2,879,000 stored and a buffer of 2048, 1000 are kept and the source
        // counts as ended.
        const std::size_t room =
            static_cast<std::size_t>(kMaxRecordingSeconds) * kRate - self->samples.size();
        self->samples.insert(self->samples.end(), values,
                             values + static_cast<std::ptrdiff_t>(std::min(count, room)));
        self->status.seconds = static_cast<double>(self->samples.size()) / kRate;
        if (count >= room) {
            self->sourceEnded = true;
        }
    }
    gst_buffer_unmap(buffer, &map);
    // Raises `peak` to this buffer's peak unless another thread stored a higher one. On failure
    // compare_exchange_weak reloads `before`, and the loop ends once `before` is at least `peak`.
    float before = self->peak.load();
    while (peak > before && !self->peak.compare_exchange_weak(before, peak)) {
    }
}

GstBusSyncReply GstVoiceRecorder::Shared::OnBusMessage(GstBus* /*bus*/, GstMessage* message,
                                                       gpointer data) {
    auto* self = static_cast<Shared*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->sourceEnded = true;
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* gerror = nullptr;
        gst_message_parse_error(message, &gerror, nullptr);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->sourceError.empty()) {
            self->sourceError = GErrorText(gerror, "");
        }
        g_clear_error(&gerror);
    }
    // Dropped, since nothing else reads this bus.
    return GST_BUS_DROP;
}

// The pipeline stops first, so no handoff changes `samples` after they are taken.
void GstVoiceRecorder::Shared::Finish() {
    StopPipeline();
    std::vector<float> take;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (status.phase != RecorderStatus::Phase::Recording &&
            status.phase != RecorderStatus::Phase::Starting) {
            return;  // nothing is being recorded
        }
        // An input error fails the take even when samples were collected.
        if (!sourceError.empty()) {
            status.phase = RecorderStatus::Phase::Failed;
            status.error = sourceError;
            samples.clear();
            return;
        }
        status.phase = RecorderStatus::Phase::Finishing;
        take.swap(samples);
        path = status.takePath;
    }
    // An all-silent take is cut to nothing and fails below.
    take = CutToSpan(take, FindSoundSpan(take, kRate), kRate);
    if (take.empty()) {
        Fail("Nothing but silence was recorded. Please check the input and its level.");
        return;
    }
    const std::size_t clipped = CountClippedSamples(take);  // before the level is changed
    std::string error;
    // The first try aims the peaks kEncoderMargin below the ceiling the decoded file is checked
    // against.
    double ceiling = kTruePeakCeiling - kEncoderMargin;
    double target = kTargetLoudness;
    LoudnessFigures figures;
    std::vector<float> decoded;
    // The file is measured as it will be played, and made again when the encoder moved it: a
    // lower ceiling for peaks that overshot, a corrected target for loudness it took away.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<float> normalised = take;
        NormaliseLoudness(normalised, kRate, target, ceiling, error);
        if (error.empty()) {
            EncodeMp3(normalised, kRate, path, error);
        }
        if (error.empty()) {
            DecodeToMono(path, kRate, decoded, error);
        }
        if (!error.empty()) {
            RemoveFile(path);
            Fail(error);
            return;
        }
        figures = MeasureLoudness(decoded, kRate);
        const bool peaksHeld = figures.truePeak <= kTruePeakCeiling;
        if (peaksHeld && std::fabs(figures.integrated - kTargetLoudness) <= 0.2) {
            break;
        }
        if (!peaksHeld) {
            ceiling -= figures.truePeak - kTruePeakCeiling + 0.1;
        }
        target += kTargetLoudness - figures.integrated;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // A Discard during encoding set the phase to Idle, so the finished file is removed.
    if (status.phase != RecorderStatus::Phase::Finishing) {
        RemoveFile(path);  // discarded meanwhile
        return;
    }
    status.phase = RecorderStatus::Phase::Ready;
    status.seconds = static_cast<double>(take.size()) / kRate;
    status.loudness = figures.integrated;
    status.truePeak = figures.truePeak;
    status.clippedSamples = clipped;
}

GstVoiceRecorder::GstVoiceRecorder()
    : shared_(std::make_shared<Shared>()), jobs_(std::make_shared<GstJobRunner>()) {}

// StopPipeline is queued without waiting; the job keeps Shared alive until it has run.
GstVoiceRecorder::~GstVoiceRecorder() {
    jobs_->Run([shared = shared_] { shared->StopPipeline(); });
}

void GstVoiceRecorder::FindInputs() {
    jobs_->Run([shared = shared_] { shared->ListInputs(); });
}

// The status is reset at once, so Status shows Starting right away; clearing `finishQueued` lets
// Stop finish this new take.
void GstVoiceRecorder::Start(const std::string& inputId, const std::string& takePath) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->status.phase = RecorderStatus::Phase::Starting;
        shared_->status.error.clear();
        shared_->status.seconds = 0;
        shared_->status.clippedSamples = 0;
        shared_->status.takePath = takePath;
        shared_->finishQueued = false;
    }
    jobs_->Run([shared = shared_, inputId] { shared->Record(inputId); });
}

void GstVoiceRecorder::Stop() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->finishQueued) {
            return;
        }
        shared_->finishQueued = true;
    }
    jobs_->Run([shared = shared_] { shared->Finish(); });
}

// The path is taken under the lock. The job leaves the phase alone when a new Start set it to
// Starting, and otherwise sets Idle over a Ready or Failed that a Finish left meanwhile.
void GstVoiceRecorder::Discard() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->status.phase = RecorderStatus::Phase::Idle;
        shared_->status.error.clear();
        shared_->status.seconds = 0;
        path = std::exchange(shared_->status.takePath, "");
    }
    jobs_->Run([shared = shared_, path] {
        shared->StopPipeline();
        if (!path.empty()) {
            RemoveFile(path);
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->samples.clear();
        if (shared->status.phase != RecorderStatus::Phase::Starting) {
            shared->status.phase = RecorderStatus::Phase::Idle;  // a take finished meanwhile
        }
    });
}

RecorderStatus GstVoiceRecorder::Status() {
    bool ended = false;
    RecorderStatus status;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        status = shared_->status;
        ended = status.phase == RecorderStatus::Phase::Recording &&
                (shared_->sourceEnded || !shared_->sourceError.empty()) && !shared_->finishQueued;
    }
    const float peak = shared_->peak.exchange(0);
    // The peak since the last call, in dB with a floor of −100: 0.5 gives 20·log10(0.5) ≈ −6.02,
    // and silence gives −100.
    status.levelDb = peak > 0 ? std::max(-100.0, 20 * std::log10(static_cast<double>(peak))) : -100;
    // Called after the lock is released, since Stop takes the same non-recursive mutex.
    if (ended) {
        Stop();  // the input ended by itself, or the longest length was reached
    }
    return status;
}

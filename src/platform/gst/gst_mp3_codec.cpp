/*
 * Whole-file conversions that build a pipeline from a text description, point its named source or
 * sink at the file, and run it on the calling thread through RunToEnd. RunToEnd waits on the bus
 * at most 60 seconds for end of stream or an error and always returns the pipeline to NULL.
 * Decoding appends every buffer handed to fakesink to the caller's vector as 32-bit float mono at
 * the asked rate. Encoding queues the samples into appsrc as timestamped 4096-sample buffers and
 * ends the stream before the pipeline runs.
 */
#include "platform/gst/gst_mp3_codec.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstring>

#include "platform/gst/gst_helpers.h"

namespace {

// This bounds the single wait on the bus for end of stream or error, so it limits the whole
// conversion, not each buffer.
constexpr GstClockTime kWholeFileTimeout = 60 * GST_SECOND;

std::string MonoCaps(int rate) {
    // Example: MonoCaps(44100) gives
    // "audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=44100"; both directions use it,
    // so each sample is exactly one 4-byte float.
    return "audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=" + std::to_string(rate);
}

// Runs the pipeline to its end: false with the element's error, or a time-out.
bool RunToEnd(GstElement* pipeline, std::string& error, const std::string& path) {
    // When the state change fails, error is set and the bus wait below is skipped.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        error = "The sound could not be converted ('" + path + "')";
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        error.empty() ? gst_bus_timed_pop_filtered(
                            bus, kWholeFileTimeout,
                            static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))
                      : nullptr;
    // No message with no error means the timed pop ran out.
    if (message == nullptr && error.empty()) {
        error = "Converting the sound took too long ('" + path + "')";
    } else if (message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* gerror = nullptr;
        gst_message_parse_error(message, &gerror, nullptr);
        error = GErrorText(gerror, path);
        g_clear_error(&gerror);
    }
    if (message != nullptr) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // Every path, including a time-out, ends in NULL, so the file and elements are released before
    // the caller drops the pipeline.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return error.empty();
}

GstElement* Parse(const std::string& description, std::string& error) {
    GError* gerror = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &gerror);
    // gst_parse_launch can return a pipeline together with an error, such as a missing element;
    // any error counts as failure here.
    if (gerror != nullptr) {
        error = "GStreamer is missing a part (" + GErrorText(gerror, "") + ")";
        g_clear_error(&gerror);
        if (pipeline != nullptr) {
            gst_object_unref(pipeline);
        }
        return nullptr;
    }
    return pipeline;
}

// Example: a mapped buffer of 16384 bytes appends 4096 samples; a buffer that cannot be mapped is
// skipped.
void OnHandoff(GstElement* /*sink*/, GstBuffer* buffer, GstPad* /*pad*/, gpointer data) {
    auto* samples = static_cast<std::vector<float>*>(data);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // Trailing bytes short of a whole float are dropped.
        const std::size_t count = map.size / sizeof(float);
        const std::size_t old = samples->size();
        samples->resize(old + count);
        std::memcpy(samples->data() + old, map.data, count * sizeof(float));
        gst_buffer_unmap(buffer, &map);
    }
}

}  // namespace

bool DecodeToMono(const std::string& path, int rate, std::vector<float>& samples,
                  std::string& error) {
    // Clearing first means the vector holds only this file's samples; on an error midway, what was
    // decoded before it stays.
    error.clear();
    samples.clear();
    GstElement* pipeline =
        Parse("filesrc name=in ! decodebin ! audioconvert ! audioresample ! " + MonoCaps(rate) +
                  " ! fakesink name=out sync=false signal-handoffs=true",
              error);
    if (pipeline == nullptr) {
        return false;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    g_object_set(source, "location", path.c_str(), nullptr);
    gst_object_unref(source);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    // The handler gets a pointer to the caller's vector, so it is only used while RunToEnd runs,
    // which is before this function returns.
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), &samples);
    gst_object_unref(sink);
    const bool ok = RunToEnd(pipeline, error, path);
    gst_object_unref(pipeline);
    return ok;
}

bool EncodeMp3(const std::vector<float>& samples, int rate, const std::string& path,
               std::string& error) {
    error.clear();
    GstElement* pipeline = Parse(
        "appsrc name=in format=time ! audioconvert ! "
        "lamemp3enc target=bitrate bitrate=96 cbr=true encoding-engine-quality=high ! "
        "filesink name=out",
        error);
    if (pipeline == nullptr) {
        return false;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(sink, "location", path.c_str(), nullptr);
    gst_object_unref(sink);
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    GstCaps* caps = gst_caps_from_string(MonoCaps(rate).c_str());
    g_object_set(source, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // The whole take is queued before the pipeline runs: appsrc holds it until it is read.
    g_object_set(source, "max-bytes", static_cast<guint64>(0), nullptr);
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < samples.size(); at += kChunk) {
        const std::size_t count = std::min(kChunk, samples.size() - at);
        GstBuffer* buffer = gst_buffer_new_memdup(samples.data() + at, count * sizeof(float));
        // Example: at 8000 Hz the second chunk starts at sample 4096, so its PTS is 0.512 s and a
        // full chunk also lasts 0.512 s.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(at, GST_SECOND, rate);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(count, GST_SECOND, rate);
        GstFlowReturn flow = GST_FLOW_OK;
        g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
        // The push-buffer signal takes its own reference, so this one is dropped after each push.
        gst_buffer_unref(buffer);
    }
    GstFlowReturn flow = GST_FLOW_OK;
    // End of stream is queued behind the last buffer, so the encoder flushes and filesink posts
    // the EOS that RunToEnd waits for.
    g_signal_emit_by_name(source, "end-of-stream", &flow);
    gst_object_unref(source);
    const bool ok = RunToEnd(pipeline, error, path);
    gst_object_unref(pipeline);
    return ok;
}

// Time from an episode's trigger to the first audible sample on the sound server, with and
// without the silent lead-in. Each run does what a trigger does: the sound output check, then the
// shipped chime queued through the program's gentle back end and sound queue at full volume. A
// second pipeline records the monitor of the sink the sounds go to and timestamps the first
// sample above -60 dBFS; the figure is from the trigger to the moment that sample reached the
// monitor, so it includes the server's own latency and the chime's quiet first milliseconds.
//
// Run by hand against a PulseAudio or PipeWire server with a null sink (not part of CI):
//
//   export XDG_RUNTIME_DIR=/tmp/pulse-bench      (as root: a folder of mode 700 of your own)
//   pulseaudio --daemonize=yes --exit-idle-time=-1 --system=false -n
//       --load=module-native-protocol-unix --load="module-null-sink sink_name=somnicue_null"
//   PULSE_SINK=somnicue_null build/bench/sound/trigger_latency [runs] [lead-in ms] [sink]
//
// (the pulseaudio command is one line). runs defaults to 20, the lead-in to 0 and the sink to
// $PULSE_SINK (else "somnicue_null"). The sounds go to the desktop's default output unless
// SOMNICUE_AUDIO_SINK names another, so point PULSE_SINK at the same null sink. Prints each run,
// then the median and the 95th percentile, and how long the calling thread (the window's, in the
// program) was held at most by one step until the chime was heard: the trigger's calls (the
// output check included) or one dispatch of the event loop.
#include <glib.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/engine/gentle_audio_backend.h"
#include "core/sound/sound_queue.h"
#include "platform/gst/gst_audio_backend.h"

namespace {

constexpr int kRate = 44100;
constexpr int kThreshold = 33;  // -60 dBFS in 16-bit samples

// Monotonic microseconds when the first loud sample reached the monitor; 0 while none has.
std::atomic<gint64> heardAt{0};
std::atomic<bool> listening{false};

GstPadProbeReturn OnMonitorBuffer(GstPad*, GstPadProbeInfo* info, gpointer) {
    const gint64 arrived = g_get_monotonic_time();
    if (!listening || heardAt != 0) {
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        return GST_PAD_PROBE_OK;
    }
    const auto* samples = reinterpret_cast<const gint16*>(map.data);
    const size_t count = map.size / sizeof(gint16);
    for (size_t i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > kThreshold) {
            // The buffer arrived as its last sample was recorded: go back to this sample.
            heardAt = arrived - static_cast<gint64>(count - i) * G_USEC_PER_SEC / kRate;
            break;
        }
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

// Records the sink's monitor in 5 ms buffers of 16-bit mono samples.
GstElement* StartMonitor(const std::string& sink) {
    const std::string description = "pulsesrc device=" + sink +
                                    ".monitor buffer-time=20000 latency-time=5000 ! "
                                    "audio/x-raw,format=S16LE,channels=1,rate=" +
                                    std::to_string(kRate) + " ! fakesink name=out sync=false";
    GError* error = nullptr;
    GstElement* monitor = gst_parse_launch(description.c_str(), &error);
    if (monitor == nullptr) {
        std::fprintf(stderr, "monitor: %s\n", error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return nullptr;
    }
    GstElement* out = gst_bin_get_by_name(GST_BIN(monitor), "out");
    GstPad* pad = gst_element_get_static_pad(out, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnMonitorBuffer, nullptr, nullptr);
    gst_object_unref(pad);
    gst_object_unref(out);
    if (gst_element_set_state(monitor, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        std::fprintf(stderr, "monitor: %s.monitor cannot be recorded\n", sink.c_str());
        gst_object_unref(monitor);
        return nullptr;
    }
    return monitor;
}

// The longest the calling thread, the window's in the program, was held by one piece of work of
// the current run: the trigger's own calls, or one dispatch of the event loop.
double heldMs = 0;

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void Iterate(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        auto start = std::chrono::steady_clock::now();
        while (g_main_context_iteration(nullptr, FALSE)) {
            heldMs = std::max(heldMs, MsSince(start));
            start = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(std::ceil(fraction * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int leadInMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    const char* pulseSink = g_getenv("PULSE_SINK");
    const std::string sink =
        argc > 3 ? argv[3] : (pulseSink != nullptr ? pulseSink : "somnicue_null");
    const std::string chime = SOMNICUE_DATA_DIR "/Sounds/Chimes/singing-bowl.mp3";

    GstAudioBackend real;
    int pendingLeadIn = 0;
    GentleAudioBackend gentle(real, {[] { return 0; },
                                     [] { return 100; },
                                     {},
                                     [&] { return std::exchange(pendingLeadIn, 0); }});
    int errors = 0;
    SoundQueue queue(gentle, {[] { return true; },
                              [&](const std::string& text) {
                                  std::fprintf(stderr, "ERROR: %s\n", text.c_str());
                                  ++errors;
                              },
                              {}});
    GstElement* monitor = StartMonitor(sink);
    if (monitor == nullptr) {
        return 2;
    }
    Iterate(std::chrono::milliseconds(500));  // the monitor is recording

    std::printf("%d triggers of %s, lead-in %d ms, heard on %s.monitor\n", runs, chime.c_str(),
                leadInMs, sink.c_str());
    std::vector<double> heard;
    std::vector<double> held;
    for (int run = 1; run <= runs; ++run) {
        heardAt = 0;
        listening = true;
        const gint64 trigger = g_get_monotonic_time();
        const auto triggered = std::chrono::steady_clock::now();
        // As each trigger does: the output is checked, and the episode starts at its answer.
        double probeMs = 0;
        gentle.ProbeOutput([&](const DeviceResult& output) {
            if (!output.ok) {
                std::fprintf(stderr, "no sound output: %s\n", output.text.c_str());
                ++errors;
            }
            probeMs = MsSince(triggered);
            pendingLeadIn = leadInMs;
            queue.QueueSoundFile(chime, 1000);
        });
        heldMs = MsSince(triggered);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (heardAt == 0 && std::chrono::steady_clock::now() < deadline) {
            Iterate(std::chrono::milliseconds(2));
        }
        listening = false;
        held.push_back(heldMs);
        queue.StopAllSounds();
        if (heardAt == 0) {
            std::printf("run %2d: nothing heard within 5 s\n", run);
            ++errors;
        } else {
            heard.push_back(static_cast<double>(heardAt - trigger) / 1000.0);
            std::printf("run %2d: %.1f ms, held %.1f ms (output check %.1f ms)\n", run,
                        heard.back(), held.back(), probeMs);
        }
        Iterate(std::chrono::milliseconds(700));  // the stream ends before the next trigger
    }
    gst_element_set_state(monitor, GST_STATE_NULL);
    gst_object_unref(monitor);
    if (!heard.empty()) {
        std::printf(
            "trigger to first audible sample, lead-in %d ms: median %.1f ms, p95 %.1f ms "
            "(%zu runs), %d errors\n",
            leadInMs, Percentile(heard, 0.5), Percentile(heard, 0.95), heard.size(), errors);
        std::printf("calling thread held until heard: median %.1f ms, longest %.1f ms\n",
                    Percentile(held, 0.5), Percentile(held, 1.0));
    }
    return errors == 0 ? 0 : 1;
}

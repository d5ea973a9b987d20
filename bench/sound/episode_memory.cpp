// Memory across many played episodes: each episode queues a chime and a message (two short MP3s)
// through the program's sound queue and the real GStreamer device, and plays them to their end.
// The resident set size is read after a warm-up and then every 250 episodes; it should stay flat
// (within 1 MB), since nothing of a finished episode may stay behind.
//
//   bench/sound/episode_memory [episodes]      (1000 unless said otherwise)
//
// The sink is an unsynchronised fakesink (SOMNICUE_AUDIO_SINK may name another), so the files
// play as fast as they decode and 1,000 episodes take seconds instead of minutes.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/sound/sound_queue.h"
#include "platform/gst/gst_audio_backend.h"

namespace {

// A number from /proc/self/status: "VmRSS:" (resident set size in KiB) or "Threads:".
long StatusValue(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
        }
    }
    return -1;
}

long ResidentKiB() {
    return StatusValue("VmRSS:");
}

void PlayEpisode(SoundQueue& queue) {
    queue.QueueSoundFile(SOMNICUE_BENCH_DATA_DIR "/tick.mp3", 1000);
    queue.QueueSoundFile(SOMNICUE_BENCH_DATA_DIR "/tick.mp3", 500);
    while (queue.IsSoundPlaying() || !queue.PendingSounds().empty()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    queue.ReleaseSoundPlayer();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int episodes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    setenv("SOMNICUE_AUDIO_SINK", "fakesink sync=false", 0);
    GstAudioBackend backend;
    int errors = 0;
    SoundQueue queue(backend, {[] { return true; },
                               [&](const std::string& text) {
                                   std::fprintf(stderr, "ERROR: %s\n", text.c_str());
                                   ++errors;
                               },
                               {}});
    constexpr int kWarmUp = 50;
    for (int i = 0; i < kWarmUp; ++i) {
        PlayEpisode(queue);
    }
    const long start = ResidentKiB();
    std::printf("%d episodes of two sounds, sink \"%s\"; goal: RSS within 1024 KiB\n", episodes,
                getenv("SOMNICUE_AUDIO_SINK"));
    std::printf("after %4d warm-up episodes: RSS %ld KiB\n", kWarmUp, start);
    long last = start;
    for (int done = 1; done <= episodes; ++done) {
        PlayEpisode(queue);
        if (done % 250 == 0 || done == episodes) {
            last = ResidentKiB();
            std::printf("after %4d episodes:         RSS %ld KiB (%+ld KiB), %ld threads\n", done,
                        last, last - start, StatusValue("Threads:"));
        }
    }
    std::printf("growth %+ld KiB over %d episodes (%.2f KiB per episode), %d errors\n",
                last - start, episodes, static_cast<double>(last - start) / episodes, errors);
    return errors == 0 ? 0 : 1;
}

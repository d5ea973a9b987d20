// Measures the silence between two queued sounds: from the end-of-play notice of one sound to
// the moment the next one is set playing, through the real GStreamer device and the program's
// sound queue, with a synchronised fakesink as the sound output (real-time playing, no card).
//
//   bench/sound/queue_gap [sounds]
//
// A run at volume 1000 and one at volume 500 (where the start also re-prerolls the first
// buffer at the new level). Three moments of the next sound are timed: Play returned, the
// main loop came round after the pipeline was set to PLAYING, and its position first moved
// (the sink is rendering it). The last is the gap a listener hears.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/sound/sound_queue.h"
#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_audio_device.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timeline {
    std::vector<Clock::time_point> ends;
    std::vector<Clock::time_point> plays;
    std::vector<Clock::time_point> starts;
    std::vector<Clock::time_point> running;  // the position first moved
    GstAudioDevice* latest = nullptr;
};

// Notes the start, then waits (holding the loop, as a measurement may) until the pipeline's
// position moves: the sink is then rendering the new sound.
gboolean MarkStart(gpointer data) {
    auto* timeline = static_cast<Timeline*>(data);
    timeline->starts.push_back(Clock::now());
    const auto limit = Clock::now() + std::chrono::milliseconds(200);
    int64_t position = 0;
    while (timeline->latest != nullptr && Clock::now() < limit &&
           timeline->latest->PositionMs(position).ok && position <= 0) {
        g_usleep(100);
    }
    timeline->running.push_back(Clock::now());
    return G_SOURCE_REMOVE;
}

// A device that notes when plays end and when the next ones start, and otherwise passes on.
class TimedDevice : public AudioDevice {
public:
    TimedDevice(std::unique_ptr<AudioDevice> inner, Timeline& timeline)
        : inner_(std::move(inner)), timeline_(timeline) {}

    DeviceResult Open(const std::string& path) override { return inner_->Open(path); }
    DeviceResult Close() override { return inner_->Close(); }
    ~TimedDevice() override {
        if (timeline_.latest == inner_.get()) {
            timeline_.latest = nullptr;
        }
    }
    bool IsOpen() const override { return inner_->IsOpen(); }
    DeviceResult Play(std::function<void(const DeviceResult&)> notice) override {
        Timeline& timeline = timeline_;
        DeviceResult result = inner_->Play([&timeline, notice](const DeviceResult& end) {
            timeline.ends.push_back(Clock::now());
            notice(end);
        });
        timeline_.plays.push_back(Clock::now());
        // The back end below makes GStreamer devices only.
        timeline_.latest = static_cast<GstAudioDevice*>(inner_.get());
        // Default priority: runs after the device's own high-priority start.
        g_idle_add(MarkStart, &timeline_);
        return result;
    }
    DeviceResult Stop() override { return inner_->Stop(); }
    PlayerMode Mode() override { return inner_->Mode(); }
    DeviceResult SetFadeIn(int ms) override { return inner_->SetFadeIn(ms); }
    DeviceResult SetLeadIn(int ms) override { return inner_->SetLeadIn(ms); }
    DeviceResult SetVolume(int volume) override { return inner_->SetVolume(volume); }
    DeviceResult GetVolume(int& volume) override { return inner_->GetVolume(volume); }

private:
    std::unique_ptr<AudioDevice> inner_;
    Timeline& timeline_;
};

class TimedBackend : public AudioBackend {
public:
    explicit TimedBackend(Timeline& timeline) : timeline_(timeline) {}
    std::unique_ptr<AudioDevice> CreateDevice() override {
        return std::make_unique<TimedDevice>(real_.CreateDevice(), timeline_);
    }
    void ProbeOutput(ProbeAnswer answer) override { real_.ProbeOutput(std::move(answer)); }

private:
    GstAudioBackend real_;
    Timeline& timeline_;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Run(int sounds, int volume) {
    Timeline timeline;
    TimedBackend backend(timeline);
    int errors = 0;
    SoundQueue queue(backend, {[] { return true; },
                               [&](const std::string& text) {
                                   std::fprintf(stderr, "ERROR: %s\n", text.c_str());
                                   ++errors;
                               },
                               {}});
    for (int i = 0; i < sounds; ++i) {
        queue.QueueSoundFile(SOMNICUE_BENCH_DATA_DIR "/tick.mp3", volume);
    }
    while (queue.IsSoundPlaying() || !queue.PendingSounds().empty()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::vector<double> gaps, toPlay, toRunning;
    for (size_t i = 0; i + 1 < timeline.running.size() && i < timeline.ends.size(); ++i) {
        gaps.push_back(Ms(timeline.starts[i + 1] - timeline.ends[i]));
        toPlay.push_back(Ms(timeline.plays[i + 1] - timeline.ends[i]));
        toRunning.push_back(Ms(timeline.running[i + 1] - timeline.ends[i]));
    }
    if (gaps.empty() || errors != 0) {
        std::printf("volume %4d: no gaps measured (%d errors)\n", volume, errors);
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    std::sort(toPlay.begin(), toPlay.end());
    std::sort(toRunning.begin(), toRunning.end());
    const auto at = [](const std::vector<double>& v, double q) {
        return v[static_cast<size_t>(q * (v.size() - 1))];
    };
    std::printf("volume %4d, %zu gaps from one end to the next sound's ...\n", volume, gaps.size());
    std::printf("  Play returned:       median %6.2f ms  p90 %6.2f ms  max %6.2f ms\n",
                at(toPlay, 0.5), at(toPlay, 0.9), toPlay.back());
    std::printf("  set playing:         median %6.2f ms  p90 %6.2f ms  max %6.2f ms\n",
                at(gaps, 0.5), at(gaps, 0.9), gaps.back());
    std::printf("  position moving:     median %6.2f ms  p90 %6.2f ms  max %6.2f ms\n",
                at(toRunning, 0.5), at(toRunning, 0.9), toRunning.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int sounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 31;
    setenv("SOMNICUE_AUDIO_SINK", "fakesink sync=true", 0);
    std::printf("queue of %d sounds of 0.34 s, sink \"%s\"; goal: median gap at most 20 ms\n",
                sounds, getenv("SOMNICUE_AUDIO_SINK"));
    Run(sounds, 1000);
    Run(sounds, 500);
    return 0;
}

// The microphone's level through GStreamer: on test sources, and on a loop-back where a private
// PulseAudio's null sink is the output and its monitor the microphone.
#include "platform/gst/gst_room_listener.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/engine/room_check.h"
#include "platform/gst/gst_audio_backend.h"
#include "private_pulse_audio.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

const std::string kChime = SourceFile("data/Sounds/Chimes/soft-bell.mp3");

// Runs the main loop, as the program's event loop does, until the condition holds or time is up.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        if (!g_main_context_iteration(nullptr, FALSE)) {
            g_usleep(2000);
        }
    }
    return true;
}

// The listener on a source the test describes, with what it gives.
struct Listening {
    explicit Listening(const std::string& source) {
        setenv("SOMNICUE_AUDIO_SOURCE", source.c_str(), 1);
        listener.Start([this](const RoomLevel& level) { levels.push_back(level); },
                       [this](const std::string& why) { failures.push_back(why); });
    }
    ~Listening() { unsetenv("SOMNICUE_AUDIO_SOURCE"); }

    GstRoomListener listener;
    std::vector<RoomLevel> levels;
    std::vector<std::string> failures;
};

}  // namespace

TEST(GstRoomListener, LevelsComeOnTheListenersClockUntilItStops) {
    Listening sine("audiotestsrc is-live=true wave=sine volume=0.5");
    EXPECT_TRUE(sine.listener.Listening());
    ASSERT_TRUE(RunLoopUntil([&] { return sine.levels.size() >= 5; }, std::chrono::seconds(10)));
    EXPECT_TRUE(sine.failures.empty());
    // A sine of half the full scale: RMS -9 dB.
    EXPECT_NEAR(sine.levels.back().db, -9.03, 0.2);
    // Stamped with the end of the stretch measured, on NowMs's clock.
    const int64_t now = sine.listener.NowMs();
    EXPECT_LT(sine.levels.back().atMs, now + 1000);
    EXPECT_GT(sine.levels.back().atMs, now - 5000);
    EXPECT_GT(sine.levels.back().atMs, sine.levels.front().atMs);

    sine.listener.Stop();
    EXPECT_FALSE(sine.listener.Listening());
    const size_t got = sine.levels.size();
    for (int i = 0; i < 50; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    EXPECT_EQ(sine.levels.size(), got);

    Listening silence("audiotestsrc is-live=true wave=silence");
    ASSERT_TRUE(RunLoopUntil([&] { return !silence.levels.empty(); }, std::chrono::seconds(10)));
    EXPECT_LT(silence.levels.back().db, -90);
}

TEST(GstRoomListener, AMicrophoneThatCannotBeOpenedFailsOnce) {
    Listening missing("no-such-element-at-all");
    ASSERT_EQ(missing.failures.size(), 1u);
    EXPECT_EQ(missing.failures[0].rfind("the microphone cannot be opened: ", 0), 0u)
        << missing.failures[0];
    EXPECT_FALSE(missing.listener.Listening());

    // One that fails as it opens, in the background.
    Listening refused("pulsesrc server=unix:/nonexistent/somnicue-test");
    ASSERT_TRUE(RunLoopUntil([&] { return !refused.failures.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(refused.failures.size(), 1u);
    EXPECT_EQ(refused.failures[0].rfind("the microphone failed: ", 0), 0u) << refused.failures[0];
    EXPECT_FALSE(refused.listener.Listening());
    EXPECT_TRUE(refused.levels.empty());

    // One that opens and never gives a level (a source that pushes nothing) fails too, once its
    // time for a first level has passed.
    Listening mute("appsrc caps=audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved");
    ASSERT_TRUE(RunLoopUntil([&] { return !mute.failures.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(mute.failures, std::vector<std::string>{"the microphone gave no level"});
    EXPECT_FALSE(mute.listener.Listening());
    EXPECT_TRUE(mute.levels.empty());
}

namespace {

// The listener, noting how long it has been giving levels.
class WatchedListener : public RoomListener {
public:
    void Start(Levels levels, Failure failure) override {
        first = last = 0;
        real.Start(
            [this, levels = std::move(levels)](const RoomLevel& level) {
                first = first == 0 ? level.atMs : first;
                last = level.atMs;
                levels(level);
            },
            std::move(failure));
    }
    void Stop() override { real.Stop(); }
    bool Listening() const override { return real.Listening(); }
    int64_t NowMs() const override { return real.NowMs(); }

    GstRoomListener real;
    int64_t first = 0;
    int64_t last = 0;
};

}  // namespace

// No input at all: GStreamer's default source then reads a silent stand-in (here the same source
// described), which must not pass for a room where the cue was not heard.
TEST(GstRoomListener, AnInputOfDigitalSilenceIsNoMicrophone) {
    setenv("SOMNICUE_AUDIO_SOURCE", "audiotestsrc is-live=true wave=silence", 1);
    WatchedListener listener;
    std::vector<EpisodeRecord> judged;
    std::vector<std::string> said, alarms;
    RoomCheck check(&listener, RoomCheck::Hooks{
                                   [] { return true; },
                                   [&](EpisodeRecord e) { judged.push_back(std::move(e)); },
                                   [&](const std::string& text) { said.push_back(text); },
                                   [&](const std::string& text) { said.push_back(text); },
                                   [&](const std::string& text) { alarms.push_back(text); },
                               });
    check.EpisodeDueSoon();
    ASSERT_TRUE(RunLoopUntil([&] { return listener.last > listener.first + 1100; },
                             std::chrono::seconds(10)));
    EpisodeRecord episode;
    episode.label = "primary episode";
    ASSERT_TRUE(check.CueQueued(episode, 0, 0));
    ASSERT_TRUE(RunLoopUntil([&] { return !judged.empty(); }, std::chrono::seconds(10)));
    unsetenv("SOMNICUE_AUDIO_SOURCE");
    EXPECT_EQ(judged[0].roomCheck, "no microphone");
    EXPECT_EQ(said, std::vector<std::string>{"Room check, primary episode: no microphone (the "
                                             "microphone gives only silence: none is connected, "
                                             "or it is muted)."});
    EXPECT_TRUE(alarms.empty());
}

namespace {

// A PulseAudio of the test's own: a null sink as the default output, its monitor the default
// input. Skips the test where the server cannot start.
class LoopBackTest : public testing::Test {
protected:
    void SetUp() override {
        const bool spawned =
            pulse.Start(dir.path(), {"module-null-sink sink_name=somnicue_room",
                                     // A room with a steady hum of its own, for a microphone that
                                     // hears the room but not the cue.
                                     "module-null-sink sink_name=humming_room",
                                     "module-sine sink=humming_room frequency=120"});
        if (!spawned) {
            GTEST_SKIP() << "pulseaudio is not installed";
        }
        const bool up = RunLoopUntil([&] { return Pactl("info") == 0; }, std::chrono::seconds(15));
        if (!up) {
            GTEST_SKIP() << "the private PulseAudio did not start";
        }
        ASSERT_EQ(Pactl("set-default-sink somnicue_room"), 0);
        ASSERT_EQ(Pactl("set-default-source somnicue_room.monitor"), 0);
        // The program's own output, not the tests' fakesink.
        unsetenv("SOMNICUE_AUDIO_SINK");
    }
    void TearDown() override { setenv("SOMNICUE_AUDIO_SINK", "fakesink sync=true", 1); }

    static int Pactl(const std::string& command) { return PrivatePulseAudio::Pactl(command); }

    // One episode's cue, as the night plays it: the microphone opens at the check before, the
    // chime is queued, the room check judges. Answers the verdict.
    std::string PlayCue() {
        std::vector<EpisodeRecord> judged;
        RoomCheck check(&listener, RoomCheck::Hooks{
                                       [] { return true; },
                                       [&](EpisodeRecord e) { judged.push_back(std::move(e)); },
                                       [&](const std::string& text) { said = text; },
                                       [&](const std::string& text) { said = text; },
                                       [](const std::string&) {},
                                   });
        check.EpisodeDueSoon();
        // The second before the cue, measured (the program opens the microphone 5 s early).
        EXPECT_TRUE(RunLoopUntil([&] { return listener.last > listener.first + 1100; },
                                 std::chrono::seconds(10)));
        std::unique_ptr<AudioDevice> device = backend.CreateDevice();
        EXPECT_TRUE(device->Open(kChime).ok);
        EXPECT_TRUE(device->Play([](const DeviceResult&) {}).ok);
        EpisodeRecord episode;
        episode.label = "primary episode";
        EXPECT_TRUE(check.CueQueued(episode, 0, 0));
        EXPECT_TRUE(RunLoopUntil([&] { return !judged.empty(); }, std::chrono::seconds(10)));
        device->Close();
        check.Finish();
        return judged.empty() ? "not judged" : judged[0].roomCheck;
    }

    TempDir dir;
    PrivatePulseAudio pulse;  // goes after the back end and listener that use it
    std::string said;         // the check's last line
    GstAudioBackend backend;
    WatchedListener listener;
};

}  // namespace

// A microphone on the output's monitor hears the cue; with the output muted, a microphone that
// hears only the room's low hum (not digital silence, which is no microphone) does not.
TEST_F(LoopBackTest, TheCueIsHeardWhenItPlaysAndNotWhenTheOutputIsMuted) {
    EXPECT_EQ(PlayCue(), "heard in the room") << said;
    ASSERT_EQ(Pactl("set-sink-mute somnicue_room 1"), 0);
    ASSERT_EQ(Pactl("set-default-source humming_room.monitor"), 0);
    EXPECT_EQ(PlayCue(), "not heard in the room") << said;
}

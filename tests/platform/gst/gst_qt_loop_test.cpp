// The GStreamer device inside Qt's event loop, as in the program: the bus watch and the start of
// each sound are dispatched by Qt on the user-interface thread, with no loop of our own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/engine/lazy_audio_backend.h"
#include "core/engine/lazy_room_listener.h"
#include "core/sound/sound_queue.h"
#include "platform/gst/gst_audio_backend.h"
#include "platform/gst/gst_room_listener.h"
#include "support/night_fixture.h"
#include "support/qt_wait.h"
#include "support/source_paths.h"
#include "support/stall_detector.h"
#include "support/temp_dir.h"

namespace {

TEST(GstQtLoopTest, QueuedSoundsPlayToTheirEndUnderQtsEventLoop) {
    GstAudioBackend backend;
    std::vector<std::string> errors;
    SoundQueue queue(backend, {.isRunningNormally = [] { return true; },
                               .onError = [&](const std::string& text) { errors.push_back(text); },
                               .ranDry = {}});
    QElapsedTimer clock;
    clock.start();
    queue.QueueSoundFile(SourceFile("bench/sound/data/tick.mp3"), 800);
    queue.QueueSoundFile(SourceFile("bench/sound/data/tick.mp3"), 400);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!queue.IsSoundPlaying() && queue.PendingSounds().empty()) {
            loop.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(queue.IsSoundPlaying());
    EXPECT_GE(clock.elapsed(), 550);  // two sounds of 0.34 s, each heard to its end
    EXPECT_LT(clock.elapsed(), 9000);
}

// A socket that takes connections but never says a word, like a hung sound server. Closing it
// lets the helper thread still waiting on it finish.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_, 8) == 0;
    }
    ~SilentSoundServer() { close(fd_); }
    SilentSoundServer(const SilentSoundServer&) = delete;
    SilentSoundServer& operator=(const SilentSoundServer&) = delete;
    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

// The media layer made at the first sound on a thread of its own, as in the program, here slow to
// start (as with a fresh plug-in registry), and each sound opened and prerolled off the window's
// thread: an episode's sounds start, play and end without holding the window, also on a sound
// output slow to take the first buffer (an identity element that sleeps before passing each
// buffer on, and ends the sound after two) or on a sound server that never answers.
TEST(GstQtLoopTest, AnEpisodesSoundsNeverHoldTheWindow) {
    TempDir dir;
    const std::string silentServer = dir.file("pulse");
    const struct {
        const char* name;
        std::string sink;
        const char* error;  // a part of the error each sound ends with, or "" for none
    } cases[] = {
        {"a quick output", "fakesink sync=true", ""},
        {"a slow output", "identity sleep-time=300000 eos-after=2 ! fakesink sync=true", ""},
        {"a silent server", "pulsesink server=unix:" + silentServer, "did not answer within"},
    };
    const QByteArray oldSink = qgetenv("SOMNICUE_AUDIO_SINK");
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        qputenv("SOMNICUE_AUDIO_SINK", QByteArray::fromStdString(one.sink));
        StallDetector stalls;
        LazyAudioBackend backend(
            [] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                return std::make_unique<GstAudioBackend>(1000);
            },
            [](std::function<void()> task) {
                QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                          Qt::QueuedConnection);
            });
        const SilentSoundServer server(silentServer);  // closed before the back end ends
        ASSERT_TRUE(server.listening());

        std::vector<std::string> errors;
        SoundQueue queue(backend,
                         {.isRunningNormally = [] { return true; },
                          .onError = [&](const std::string& text) { errors.push_back(text); },
                          .ranDry = {}});
        stalls.Run([&] {
            queue.QueueSoundFile(SourceFile("bench/sound/data/tick.mp3"), 800);
            queue.QueueSoundFile(SourceFile("bench/sound/data/tick.mp3"), 400);
        });
        ASSERT_TRUE(
            WaitUntil([&] { return !queue.IsSoundPlaying() && queue.PendingSounds().empty(); }));
        EXPECT_LT(stalls.Longest(), kNeverWaitsBound);
        if (one.error[0] == '\0') {
            EXPECT_TRUE(errors.empty()) << errors.front();
        } else {
            EXPECT_EQ(errors.size(), 2u);
            for (const std::string& error : errors) {
                EXPECT_NE(error.find(one.error), std::string::npos) << error;
            }
        }
        std::filesystem::remove(silentServer);
    }
    qputenv("SOMNICUE_AUDIO_SINK", oldSink);
}

// The output check before an episode runs off the window's thread too: on an output slow to take
// its first buffer, or a sound server that never answers, the trigger check does not hold the
// window, and the episode starts once the output has answered, after the error it tells.
TEST(GstQtLoopTest, TheOutputCheckBeforeAnEpisodeNeverHoldsTheWindow) {
    TempDir dir;
    const std::string silentServer = dir.file("pulse");
    const struct {
        const char* name;
        std::string sink;
        const char* error;  // the history's line about the output, or "" for none
    } cases[] = {
        {"a slow output", "identity sleep-time=300000 eos-after=2 ! fakesink sync=true", ""},
        {"a silent server", "pulsesink server=unix:" + silentServer,
         "ERROR: No sound output: tonight's cues will not be heard (the sound output did not "
         "answer)."},
    };
    const QByteArray oldSink = qgetenv("SOMNICUE_AUDIO_SINK");
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        qputenv("SOMNICUE_AUDIO_SINK", QByteArray::fromStdString(one.sink));
        GstAudioBackend backend(1000);
        const SilentSoundServer server(silentServer);  // closed before the back end ends
        ASSERT_TRUE(server.listening());
        NightFixture night;
        for (const std::string& sound : {night.chime, night.message}) {
            std::filesystem::copy_file(SourceFile("bench/sound/data/tick.mp3"), sound,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        NightServices services{night.paths, backend, night.messages, night.autostart, night.clock};
        services.triggerTimer = &night.timer;
        night.StartEngine(services, [](Settings& settings) {
            settings.SetInt(kFirstEpisodeMinutes, 1);
            settings.SetInt(kRandomizationPercent, 0);
            settings.SetInt(kSubsequentEpisodeCount, 0);
            settings.SetInt(kChimeRepeats, 1);
        });
        night.engine->Engage(true);
        night.clock.Advance(60);

        StallDetector stalls;
        stalls.Run([&] { night.engine->CheckTriggerEvent(); });
        ASSERT_TRUE(WaitUntil([&] { return night.view.Count("Triggering") == 1; }));
        // From the trigger to the episode's start (what its sounds do is the test above's).
        EXPECT_LT(stalls.Longest(), kNeverWaitsBound);
        ASSERT_TRUE(WaitUntil([&] {
            return !night.engine->Queue().IsSoundPlaying() &&
                   night.engine->Queue().PendingSounds().empty();
        }));
        const auto& history = night.view.history;
        const auto triggering = std::find_if(history.begin(), history.end(), [](const auto& line) {
            return line.rfind("Triggering", 0) == 0;
        });
        if (one.error[0] == '\0') {
            EXPECT_EQ(night.view.Count("No sound output"), 0);
        } else {
            const auto error = std::find(history.begin(), history.end(), one.error);
            EXPECT_LT(error, triggering);
        }
        night.engine.reset();
        std::filesystem::remove(silentServer);
    }
    qputenv("SOMNICUE_AUDIO_SINK", oldSink);
}

// The room check's microphone, made at the engage when a first episode is due at once: starting
// the media layer for it (here slow, as with a fresh plug-in registry) never holds the window, and
// the levels still come, before the cue and during it.
TEST(GstQtLoopTest, EngagingWithTheRoomCheckNeverHoldsTheWindow) {
    const QByteArray oldSource = qgetenv("SOMNICUE_AUDIO_SOURCE");
    qputenv("SOMNICUE_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine volume=0.1");
    // The real listener, counting the levels it hands on.
    struct CountingListener : RoomListener {
        explicit CountingListener(int& count) : count_(count) {}
        void Start(Levels levels, Failure failure) override {
            real_.Start(
                [this, levels = std::move(levels)](const RoomLevel& level) {
                    ++count_;
                    levels(level);
                },
                std::move(failure));
        }
        void Stop() override { real_.Stop(); }
        bool Listening() const override { return real_.Listening(); }
        int64_t NowMs() const override { return real_.NowMs(); }

        int& count_;
        GstRoomListener real_;
    };
    int levels = 0;
    LazyRoomListener room(
        [&levels]() -> std::unique_ptr<RoomListener> {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return std::make_unique<CountingListener>(levels);
        },
        [](std::function<void()> task) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                      Qt::QueuedConnection);
        });
    NightFixture night;
    NightServices services = night.Services();
    services.room = &room;
    night.StartEngine(services, [](Settings& settings) {
        settings.SetInt(kFirstEpisodeMinutes, 0);
        settings.SetInt(kRandomizationPercent, 0);
        settings.SetBool(kListenForCue, true);
    });

    StallDetector stalls;
    stalls.Run([&] { night.engine->Engage(true); });
    EXPECT_TRUE(room.Listening());
    // More than the second before the cue.
    ASSERT_TRUE(WaitUntil([&] { return levels >= 25; }));
    EXPECT_LT(stalls.Longest(), kNeverWaitsBound);

    night.clock.Advance(5);
    night.engine->CheckTriggerEvent();
    ASSERT_TRUE(WaitUntil([&] { return night.view.Count("Room check") == 1; }));
    // A steady tone in the room and a cue played on a fake output: judged on real levels.
    EXPECT_EQ(night.view.Count("Room check, primary episode: not heard in the room"), 1)
        << testing::PrintToString(night.view.history);
    night.engine.reset();
    qputenv("SOMNICUE_AUDIO_SOURCE", oldSource);
}

}  // namespace

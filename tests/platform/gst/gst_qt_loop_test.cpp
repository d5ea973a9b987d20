// The GStreamer device inside Qt's event loop, as in the program: the bus watch and the start of
// each sound are dispatched by Qt on the user-interface thread, with no loop of our own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "core/engine/lazy_audio_backend.h"
#include "core/sound/sound_queue.h"
#include "platform/gst/gst_audio_backend.h"
#include "support/qt_wait.h"
#include "support/stall_detector.h"

namespace {

TEST(GstQtLoopTest, QueuedSoundsPlayToTheirEndUnderQtsEventLoop) {
    GstAudioBackend backend;
    std::vector<std::string> errors;
    SoundQueue queue(
        backend, {[] { return true; }, [&](const std::string& text) { errors.push_back(text); }});
    QElapsedTimer clock;
    clock.start();
    queue.QueueSoundFile(SOMNICUE_BENCH_DATA_DIR "/tick.mp3", 800);
    queue.QueueSoundFile(SOMNICUE_BENCH_DATA_DIR "/tick.mp3", 400);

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

// The media layer made ahead on a thread of its own, as the program does once its window is up:
// the first sound of the night then starts without starting GStreamer on the window's thread
// (over a second on a loaded machine). Opening a sound still waits for it to preroll there, a
// few tens of milliseconds (more on a busy machine), so the bound here is wider than for work
// that never waits, and still below what starting GStreamer there costs.
TEST(GstQtLoopTest, APreparedBackEndStartsTheFirstSoundWithoutStartingGStreamer) {
    constexpr std::chrono::milliseconds kOpenBound{600 * kSlowBuildFactor};
    LazyAudioBackend backend([] { return std::make_unique<GstAudioBackend>(); });
    StallDetector stalls;
    backend.Prepare();
    ASSERT_TRUE(WaitUntil([&] { return backend.IsStarted(); }));
    EXPECT_LT(stalls.Longest(), kOpenBound);

    std::vector<std::string> errors;
    SoundQueue queue(
        backend, {[] { return true; }, [&](const std::string& text) { errors.push_back(text); }});
    stalls.Reset();
    stalls.Run([&] { queue.QueueSoundFile(SOMNICUE_BENCH_DATA_DIR "/tick.mp3", 800); });
    ASSERT_TRUE(WaitUntil([&] { return !queue.IsSoundPlaying(); }));
    EXPECT_TRUE(errors.empty());
    EXPECT_LT(stalls.Longest(), kOpenBound);
}

}  // namespace

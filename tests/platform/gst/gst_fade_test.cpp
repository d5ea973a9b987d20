// Fade-in and volume cap measured on the real GStreamer device: the decoded sound is written as
// raw 16-bit mono samples to a file instead of a sound card, and the level of its first 100 ms
// and of the 100 ms after the first second (the shipped sounds end in silence, so their last
// 100 ms show nothing) is compared with the same file played plainly.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "core/engine/gentle_audio_backend.h"
#include "platform/gst/gst_audio_backend.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

// 4.3 s, sounding from its first sample and still ringing after a second.
const std::string kTestSound = SourceFile("data/Sounds/Chimes/singing-bowl.mp3");
constexpr int kRate = 44100;
constexpr size_t kWindow = kRate / 10;  // 100 ms of samples

struct Levels {
    double first = 0;  // RMS of the first 100 ms, 0..1
    double later = 0;  // RMS of the 100 ms from 1 s on
    double seconds = 0;
    size_t samples = 0;
    size_t firstAudible = 0;  // index of the first sample above a whisper (1/1000 of full scale)
};

double Rms(const int16_t* samples, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(count)) / 32768.0;
}

class GstFadeTest : public testing::Test {
protected:
    // Plays the test sound at full volume through the program's gentle back end and measures it.
    std::optional<Levels> Measure(int fadeInMs, int capPercent, int leadInMs = 0) {
        const std::string raw = dir.file("out" + std::to_string(++runs) + ".raw");
        const std::string sink = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=" +
                                 std::to_string(kRate) + ",channels=1 ! filesink location=" + raw;
        setenv("SOMNICUE_AUDIO_SINK", sink.c_str(), 1);
        int leadIn = leadInMs;
        GentleAudioBackend gentle(real, {[=] { return fadeInMs; },
                                         [=] { return capPercent; },
                                         {},
                                         [&] { return std::exchange(leadIn, 0); }});
        std::unique_ptr<AudioDevice> device = gentle.CreateDevice();
        const DeviceResult opened = device->Open(kTestSound);
        EXPECT_TRUE(opened.ok) << opened.text;
        bool ended = false;
        EXPECT_TRUE(device->Play([&](const DeviceResult&) { ended = true; }).ok);
        EXPECT_TRUE(device->SetVolume(1000).ok);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
        }
        setenv("SOMNICUE_AUDIO_SINK", "fakesink sync=true", 1);
        if (!ended) {
            ADD_FAILURE() << "the sound did not end";
            return std::nullopt;
        }
        device.reset();
        const std::string data = ReadFile(raw);
        const size_t count = data.size() / sizeof(int16_t);
        if (count < kRate + kWindow) {
            ADD_FAILURE() << "only " << count << " samples";
            return std::nullopt;
        }
        std::vector<int16_t> samples(count);
        std::memcpy(samples.data(), data.data(), count * sizeof(int16_t));
        size_t audible = 0;
        while (audible < count && std::abs(samples[audible]) <= 32) {
            ++audible;
        }
        return Levels{Rms(samples.data(), kWindow), Rms(samples.data() + kRate, kWindow),
                      static_cast<double>(count) / kRate, count, audible};
    }

    TempDir dir;
    GstAudioBackend real;
    int runs = 0;
};

}  // namespace

TEST_F(GstFadeTest, AOneSecondFadeInStartsNearSilenceAndEndsAtTheVolume) {
    const std::optional<Levels> plain = Measure(0, 100);
    const std::optional<Levels> faded = Measure(1000, 100);
    ASSERT_TRUE(plain && faded);
    std::printf("plain: first 100 ms %.4f, from 1 s %.4f (%.2f s); 1 s fade-in: %.4f, %.4f\n",
                plain->first, plain->later, plain->seconds, faded->first, faded->later);
    ASSERT_GT(plain->first, 0.01);  // sound in both windows, so the fade can show
    ASSERT_GT(plain->later, 0.001);
    // Over the first 100 ms the ramp reaches at most a tenth of the volume; after the first
    // second the sound is at its full volume.
    EXPECT_LT(faded->first, 0.15 * plain->first);
    EXPECT_NEAR(faded->later, plain->later, 0.05 * plain->later);
}

TEST_F(GstFadeTest, TheCapLowersEverySound) {
    const std::optional<Levels> plain = Measure(0, 100);
    const std::optional<Levels> capped = Measure(0, 25);
    ASSERT_TRUE(plain && capped);
    std::printf("plain: %.4f, %.4f; capped at 25 %%: %.4f, %.4f\n", plain->first, plain->later,
                capped->first, capped->later);
    ASSERT_GT(plain->first, 0.01);
    ASSERT_GT(plain->later, 0.001);
    EXPECT_NEAR(capped->first, 0.25 * plain->first, 0.03 * plain->first);
    EXPECT_NEAR(capped->later, 0.25 * plain->later, 0.03 * plain->later);
}

// The lead-in feeds the output silence before the sound: with 500 ms, the output gets exactly
// 500 ms more samples, all silent, and the first audible one comes 500 ms later than without.
// With none, the sound starts as before.
TEST_F(GstFadeTest, ALeadInFeedsSilenceBeforeTheFirstNoteAndNoneAddsNothing) {
    const std::optional<Levels> plain = Measure(0, 100);
    const std::optional<Levels> none = Measure(0, 100, 0);
    const std::optional<Levels> led = Measure(0, 100, 500);
    ASSERT_TRUE(plain && none && led);
    std::printf(
        "first audible sample: %zu of %zu plain, %zu of %zu with no lead-in, %zu of %zu "
        "with 500 ms\n",
        plain->firstAudible, plain->samples, none->firstAudible, none->samples, led->firstAudible,
        led->samples);
    ASSERT_LT(plain->firstAudible, kWindow);  // the file sounds within its first 100 ms
    EXPECT_EQ(none->samples, plain->samples);
    EXPECT_EQ(none->firstAudible, plain->firstAudible);
    const size_t leadIn = kRate / 2;
    EXPECT_NEAR(static_cast<double>(led->samples), static_cast<double>(plain->samples + leadIn),
                kRate / 100.0);  // within 10 ms
    EXPECT_GE(led->firstAudible, leadIn);
    EXPECT_NEAR(static_cast<double>(led->firstAudible),
                static_cast<double>(plain->firstAudible + leadIn), kRate / 100.0);
}

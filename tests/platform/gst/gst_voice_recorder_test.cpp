// The voice recorder on real GStreamer inputs (a WAV file, audiotestsrc) with no sound card: the
// take is cut to its sound and its MP3 is decoded again and measured here with libebur128 on its
// own, apart from the recorder's measuring. The inputs it offers come from a private PulseAudio.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gst/gst_mp3_codec.h"
#include "platform/gst/gst_voice_recorder.h"
#include "platform/loudness/wav_file.h"
#include "private_pulse_audio.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

constexpr int kRate = 44100;

struct Measured {
    double loudness = -200;
    double truePeak = -200;
    double seconds = 0;
};

// The file as a listener gets it: decoded, measured by libebur128 directly.
Measured MeasureFile(const std::string& path) {
    std::vector<float> samples;
    std::string error;
    EXPECT_TRUE(DecodeToMono(path, kRate, samples, error)) << error;
    Measured measured;
    measured.seconds = static_cast<double>(samples.size()) / kRate;
    ebur128_state* state = ebur128_init(1, kRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(state, samples.data(), samples.size());
    ebur128_loudness_global(state, &measured.loudness);
    double peak = 0;
    ebur128_true_peak(state, 0, &peak);
    measured.truePeak = 20 * std::log10(peak);
    ebur128_destroy(&state);
    return measured;
}

// `lead` s of room noise, `voice` s of a vowel-like sound at `level` dBFS (a 220 Hz tone and its
// harmonics, its loudness wavering 4 times a second), `tail` s of room noise; a knock of
// `clickDb` dBFS in the middle when asked.
std::vector<float> Take(double lead, double voice, double tail, double level,
                        double clickDb = -200) {
    std::vector<float> samples;
    uint32_t noise = 12345;
    auto room = [&] {
        noise = noise * 1664525U + 1013904223U;
        return (static_cast<float>(noise >> 8) / 16777216.0F - 0.5F) * 0.0004F;  // about -70 dBFS
    };
    const double amplitude = std::pow(10.0, level / 20);
    samples.reserve(static_cast<std::size_t>((lead + voice + tail) * kRate) + 1);
    for (int i = 0; i < static_cast<int>(lead * kRate); ++i) {
        samples.push_back(room());
    }
    for (int i = 0; i < static_cast<int>(voice * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double value = 0;
        for (int harmonic = 1; harmonic <= 5; ++harmonic) {
            value += std::sin(2 * M_PI * 220 * harmonic * t) / harmonic;
        }
        const double waver = 0.6 + 0.4 * std::sin(2 * M_PI * 4 * t);
        samples.push_back(static_cast<float>(amplitude * waver * value / 2.3) + room());
    }
    for (int i = 0; i < static_cast<int>(tail * kRate); ++i) {
        samples.push_back(room());
    }
    if (clickDb > -200) {
        // 2 ms of a 1 kHz knock, too short to count for much in the loudness: brought to it, the
        // knock would go far over the ceiling unless its peaks are held.
        const auto at = static_cast<std::size_t>((lead + voice / 2) * kRate);
        for (std::size_t i = 0; i < kRate / 500; ++i) {
            samples[at + i] = static_cast<float>(std::pow(10.0, clickDb / 20) *
                                                 std::sin(2 * M_PI * 1000 * i / kRate));
        }
    }
    return samples;
}

// Records the input to its end and answers the recorder's last status.
RecorderStatus RecordToEnd(const std::string& input, const std::string& takePath) {
    GstVoiceRecorder recorder;
    recorder.Start(std::string(kPipelineInputPrefix) + input, takePath);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    RecorderStatus status = recorder.Status();
    while ((status.phase != RecorderStatus::Phase::Ready &&
            status.phase != RecorderStatus::Phase::Failed) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = recorder.Status();
    }
    return status;
}

TEST(GstVoiceRecorder, TakesAreCutToTheVoiceAndBroughtToTheKnownLoudness) {
    struct Case {
        const char* what;
        std::vector<float> samples;
        double minSeconds;
        double maxSeconds;
    };
    // The kept sound: the voice, 0.15 s before it and 0.3 s after it, and the encoder's frame.
    const Case cases[] = {
        {"a soft voice between pauses", Take(1.5, 1.5, 2.0, -40), 1.8, 2.1},
        {"a loud voice", Take(0.5, 2.0, 0.5, -3), 2.3, 2.6},
        {"a soft voice with a loud knock", Take(1.0, 2.0, 1.0, -40, -1), 2.3, 2.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(WriteMonoWav(dir.file("in.wav"), c.samples, kRate));
        const std::string take = dir.file(".take.mp3");
        const RecorderStatus status =
            RecordToEnd("filesrc location=" + dir.file("in.wav") + " ! wavparse", take);
        ASSERT_EQ(status.phase, RecorderStatus::Phase::Ready) << status.error;
        const Measured measured = MeasureFile(take);
        EXPECT_NEAR(measured.loudness, -23.0, 1.0);
        EXPECT_LE(measured.truePeak, -1.0);
        EXPECT_GE(measured.seconds, c.minSeconds);
        EXPECT_LE(measured.seconds, c.maxSeconds);
        EXPECT_NEAR(status.loudness, measured.loudness, 0.1);
        EXPECT_EQ(status.clippedSamples, 0U);
    }
}

// A voice 6 dB too loud for the input, its peaks cut flat at full scale: the take is still made,
// and says it was clipped.
TEST(GstVoiceRecorder, AClippedTakeSaysSo) {
    std::vector<float> samples = Take(0.5, 2.0, 0.5, 6);
    for (float& sample : samples) {
        sample = std::clamp(sample, -1.0F, 1.0F);
    }
    TempDir dir;
    ASSERT_TRUE(WriteMonoWav(dir.file("in.wav"), samples, kRate));
    const RecorderStatus status =
        RecordToEnd("filesrc location=" + dir.file("in.wav") + " ! wavparse", dir.file(".t.mp3"));
    ASSERT_EQ(status.phase, RecorderStatus::Phase::Ready) << status.error;
    EXPECT_GT(status.clippedSamples, 1000U);
}

TEST(GstVoiceRecorder, RecordsFromALiveTestSource) {
    TempDir dir;
    const std::string take = dir.file(".take.mp3");
    // 100 buffers of 1024 samples: 2.3 s of sound from its first sample to its last.
    const RecorderStatus status = RecordToEnd(
        "audiotestsrc wave=sine freq=440 volume=0.8 num-buffers=100 is-live=true", take);
    ASSERT_EQ(status.phase, RecorderStatus::Phase::Ready) << status.error;
    const Measured measured = MeasureFile(take);
    EXPECT_NEAR(measured.loudness, -23.0, 1.0);
    EXPECT_LE(measured.truePeak, -1.0);
    EXPECT_NEAR(measured.seconds, 2.32, 0.1);
}

TEST(GstVoiceRecorder, SilenceAndMissingInputsAreRefusedWithAReason) {
    TempDir dir;
    const std::string take = dir.file(".take.mp3");
    ASSERT_TRUE(WriteMonoWav(dir.file("silent.wav"), std::vector<float>(kRate * 2, 0.0F), kRate));
    RecorderStatus status =
        RecordToEnd("filesrc location=" + dir.file("silent.wav") + " ! wavparse", take);
    EXPECT_EQ(status.phase, RecorderStatus::Phase::Failed);
    EXPECT_NE(status.error.find("silence"), std::string::npos) << status.error;

    status = RecordToEnd("filesrc location=" + dir.file("missing.wav") + " ! wavparse", take);
    EXPECT_EQ(status.phase, RecorderStatus::Phase::Failed);
    EXPECT_FALSE(status.error.empty());
}

// A PulseAudio of the test's own, with an output ("Speakers", whose
// monitor is an input too) and two microphones, "FirstMic" and then "SecondMic". Skips the test
// where the server cannot start.
class PrivatePulseAudioTest : public testing::Test {
protected:
    void SetUp() override {
        const bool spawned = pulse.Start(
            dir.path(), {"module-null-sink sink_name=speakers "
                         "sink_properties=device.description=Speakers",
                         "module-null-source source_name=first description=FirstMic",
                         "module-null-source source_name=second description=SecondMic"});
        if (!spawned) {
            GTEST_SKIP() << "pulseaudio is not installed";
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (Pactl("info") != 0) {
            if (std::chrono::steady_clock::now() > end) {
                GTEST_SKIP() << "the private PulseAudio did not start";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    static int Pactl(const std::string& command) { return PrivatePulseAudio::Pactl(command); }

    // The inputs the recorder offers, "name*" for the one it chooses.
    static std::vector<std::string> OfferedInputs(GstVoiceRecorder& recorder) {
        recorder.FindInputs();
        // Listed on the recorder's thread: a fresh recorder's first listing is done once it says
        // so.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        RecorderStatus status = recorder.Status();
        while (!status.inputsListed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            status = recorder.Status();
        }
        std::vector<std::string> names;
        names.reserve(status.inputs.size());
        for (const RecordingInput& input : status.inputs) {
            names.push_back(input.name + (input.isDefault ? "*" : ""));
        }
        return names;
    }

    TempDir dir;
    PrivatePulseAudio pulse;
};

// The server's default input is offered as the choice, whichever was plugged in last, and the
// output's monitor comes last, named as what the computer plays.
TEST_F(PrivatePulseAudioTest, TheServersDefaultInputIsChosenAndMonitorsComeLast) {
    const std::string monitor = "Monitor of Speakers (what the computer plays)";
    for (const auto& [source, offered] : {std::pair<std::string, std::vector<std::string>>{
                                              "first", {"FirstMic*", "SecondMic", monitor}},
                                          {"second", {"SecondMic*", "FirstMic", monitor}}}) {
        SCOPED_TRACE(source);
        ASSERT_EQ(Pactl("set-default-source " + source), 0);
        GstVoiceRecorder recorder;
        EXPECT_EQ(OfferedInputs(recorder), offered);
    }
}

}  // namespace

// Cutting a recording to its sound, and holding its peaks.
#include "core/sound/sound_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 1000;  // 10 samples a window: small fixtures, same rules

// A sine that advances 0.7 radians per sample, so its peaks come close to level and its samples
// swing on both sides of zero.
std::vector<float> Tone(int count, float level) {
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        samples.push_back(level * static_cast<float>(std::sin(i * 0.7)));
    }
    return samples;
}

// Concatenates the parts in order, so each part's indices are shifted by the sizes of the parts
// before it.
std::vector<float> Joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(SoundEdit, TheSpanKeepsTheSoundWithALittleRoomAroundIt) {
    const std::vector<float> room(2000, 0.0003F);  // a steady background, -70 dBFS
    struct Case {
        const char* what;
        std::vector<float> samples;
        SoundSpan expected;
    };
    // In the first case the tone spans samples 2000 to 3000. At 1000 samples a second, 150 ms is
    // 150 samples, so the span begins at 1850, and 300 ms after 3000 ends it at 3300. Where the
    // sound reaches either end of the input, the span stops at 0 or at the sample count.
    const Case cases[] = {
        // 150 ms kept before the sound, 300 ms after it.
        {"sound between pauses", Joined({room, Tone(1000, 0.2F), room}), {1850, 3300}},
        {"sound from the first sample", Joined({Tone(1000, 0.2F), room}), {0, 1300}},
        {"sound to the last sample", Joined({room, Tone(1000, 0.2F)}), {1850, 3000}},
        {"sound throughout", Tone(3000, 0.2F), {0, 3000}},
        {"nothing but background", room, {0, 0}},
        {"digital silence", std::vector<float>(3000, 0.0F), {0, 0}},
        {"nothing", {}, {0, 0}},
    };
    // Background-only, silent and empty inputs all give {0, 0}, so finding no sound reads as begin
    // equal to end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundSpan span = FindSoundSpan(c.samples, kRate);
        EXPECT_EQ(span.begin, c.expected.begin);
        EXPECT_EQ(span.end, c.expected.end);
    }
}

TEST(SoundEdit, CutEndsFadeFromSilence) {
    // Cutting 100 samples to [20, 80) leaves 60. Both ends fade to exactly zero, while cut sample
    // 30 (original sample 50) keeps its 0.5.
    const std::vector<float> cut = CutToSpan(std::vector<float>(100, 0.5F), {20, 80}, kRate);
    ASSERT_EQ(cut.size(), 60U);
    EXPECT_EQ(cut.front(), 0.0F);
    EXPECT_EQ(cut.back(), 0.0F);
    EXPECT_FLOAT_EQ(cut[30], 0.5F);
}

TEST(SoundEdit, PeaksAreHeldUnderTheCeilingAndQuietPartsUntouched) {
    // A 50-sample burst at 0.9 sits at samples 500 to 549, between quiet stretches at 0.1. The
    // ceiling is 0.5.
    std::vector<float> samples = Joined({Tone(500, 0.1F), Tone(50, 0.9F), Tone(500, 0.1F)});
    const std::vector<float> before = samples;
    LimitPeaks(samples, kRate, 0.5F);
    float loudest = 0;
    for (const float sample : samples) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    EXPECT_LE(loudest, 0.5F);
    EXPECT_GT(loudest, 0.45F);  // held, not crushed
    // Far from the peak (more than the 5 ms fall before it and the 80 ms rise after it).
    EXPECT_EQ(samples[100], before[100]);
    // At 1000 samples a second, sample 100 lies 400 samples before the burst and sample 1000 lies
    // 450 after its end. Both are beyond the 5-sample fall and the 80-sample rise.
    EXPECT_EQ(samples[1000], before[1000]);
}

}  // namespace

// A run counts only when at least three samples of one sign sit at or beyond full scale. Two in a
// row, or alternating signs, count nothing, and a 0.99 sample between two full-scale ones still
// belongs to the run. With three positive and four negative samples, the mixed case gives 7.
TEST(SoundEdit, ClippedSamplesAreRunsHeldAtFullScale) {
    const struct {
        const char* what;
        std::vector<float> samples;
        std::size_t clipped;
    } cases[] = {
        {"a clean tone near full scale", Tone(1000, 0.9F), 0},
        {"a single peak at full scale", {0.2F, 0.99F, 0.3F, -1.0F, 1.0F, -0.5F}, 0},
        {"two samples at full scale", {0.5F, 1.0F, 1.0F, 0.5F}, 0},
        {"a flat top of three", {0.5F, 1.0F, 0.99F, 1.0F, 0.5F}, 3},
        {"flat tops of both signs, one at the end",
         {1.0F, 1.0F, 1.0F, -0.5F, -1.0F, -1.0F, -1.0F, -1.0F},
         7},
        {"beyond full scale", {1.5F, 1.6F, 1.5F}, 3},
        {"full scale flipping sign is no flat top", {1.0F, -1.0F, 1.0F, -1.0F}, 0},
        // 25 waves of 40 samples at twice full scale, cut flat: 13 of each half wave's 20
        // samples are at or above half their peak.
        {"a tone driven 6 dB over full scale, cut flat",
         [] {
             std::vector<float> tone;
             tone.reserve(1000);
             // i·π/20 gives 40 samples a wave, so 1000 samples make 25 waves. Twice the sine
             // reaches the clamp where the sine is at least 0.5, which is samples 4 to 16 of each
             // half wave, 13 samples. That gives 25 × 2 × 13 = 650.
             for (int i = 0; i < 1000; ++i) {
                 tone.push_back(
                     std::clamp(2.0F * static_cast<float>(std::sin(i * M_PI / 20)), -1.0F, 1.0F));
             }
             return tone;
         }(),
         650},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountClippedSamples(c.samples), c.clipped);
    }
}

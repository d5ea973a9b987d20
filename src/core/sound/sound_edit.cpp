/*
 * Trims, fades and checks a recording held as float samples. FindSoundSpan measures 10 ms windows
 * and takes the background as the tenth-percentile level. It returns the sample range from the
 * first to the last window that is loud enough, widened by a lead and a tail. CutToSpan copies
 * that range out with short fades at both ends. LimitPeaks lowers samples above a ceiling through
 * a smoothed gain, and CountClippedSamples counts samples in runs held near full scale.
 */
#include "core/sound/sound_edit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWindowSeconds = 0.01;
constexpr double kLeadSeconds = 0.15;  // kept before the first sound: soft consonants start early
constexpr double kTailSeconds = 0.3;   // kept after the last: the voice's own decay and the room's
constexpr double kFadeSeconds = 0.01;
constexpr double kAboveBackgroundDb = 12;
constexpr double kBelowLoudestDb = 40;
constexpr double kSilentDb = -70;  // digital silence and dither never count as sound
constexpr float kClipLevel = 0.98F;
constexpr std::size_t kClippedRun = 3;

// Mean square in dB: a full-scale square wave gives 0, and a window of zeros gives -200, far under
// kSilentDb.
double WindowLevelDb(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    const double mean = sum / static_cast<double>(std::max<std::size_t>(1, to - from));
    return mean > 0 ? 10 * std::log10(mean) : -200;
}

}  // namespace

SoundSpan FindSoundSpan(const std::vector<float>& samples, int rate) {
    // At 48000 Hz a window is 480 samples; a rate under 100 still gives one-sample windows.
    const auto window = std::max<std::size_t>(1, static_cast<std::size_t>(rate * kWindowSeconds));
    std::vector<double> levels;
    for (std::size_t from = 0; from < samples.size(); from += window) {
        levels.push_back(WindowLevelDb(samples, from, std::min(samples.size(), from + window)));
    }
    if (levels.empty()) {
        return {};
    }
    std::vector<double> sorted = levels;
    // nth_element puts the level at index size/10 in its sorted place: with 200 windows, the 21st
    // quietest is the background.
    const auto tenth = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 10);
    std::nth_element(sorted.begin(), tenth, sorted.end());
    const double background = *tenth;
    const double loudest = *std::max_element(levels.begin(), levels.end());
    if (loudest < kSilentDb) {
        return {};
    }
    // A recording that is sound throughout has no background to stand above: all of it is kept.
    const double threshold =
        std::min(std::max({background + kAboveBackgroundDb, loudest - kBelowLoudestDb, kSilentDb}),
                 loudest - 6);
    std::size_t first = levels.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] >= threshold) {
            first = std::min(first, i);
            last = i;
        }
    }
    const auto lead = static_cast<std::size_t>(rate * kLeadSeconds);
    const auto tail = static_cast<std::size_t>(rate * kTailSeconds);
    // At 48000 Hz the lead is 7200 samples and the tail 14400; begin stops at 0 and end at the
    // sample count.
    const std::size_t begin = first * window > lead ? first * window - lead : 0;
    const std::size_t end = std::min(samples.size(), (last + 1) * window + tail);
    return {begin, end};
}

std::vector<float> CutToSpan(const std::vector<float>& samples, SoundSpan span, int rate) {
    // A span reaching past the samples is clamped to them; an empty or reversed span gives no
    // samples.
    span.end = std::min(span.end, samples.size());
    if (span.begin >= span.end) {
        return {};
    }
    std::vector<float> cut(samples.begin() + static_cast<std::ptrdiff_t>(span.begin),
                           samples.begin() + static_cast<std::ptrdiff_t>(span.end));
    const std::size_t fade =
        std::min(cut.size() / 2, static_cast<std::size_t>(rate * kFadeSeconds));
    for (std::size_t i = 0; i < fade; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        cut[i] *= gain;
        cut[cut.size() - 1 - i] *= gain;
    }
    return cut;
}

void LimitPeaks(std::vector<float>& samples, int rate, float ceiling) {
    const std::size_t count = samples.size();
    std::vector<float> gain(count, 1.0F);
    for (std::size_t i = 0; i < count; ++i) {
        const float level = std::fabs(samples[i]);
        if (level > ceiling) {
            // A sample at 2.0 with ceiling 1.0 needs gain 0.5.
            gain[i] = ceiling / level;
        }
    }
    // Each pass only lowers a gain, so every sample keeps at most its own required gain; the
    // passes turn the steps into ramps: recovering forwards, falling ahead of a peak backwards.
    const float release = 1.0F / std::max(1.0F, static_cast<float>(rate) * 0.08F);
    const float attack = 1.0F / std::max(1.0F, static_cast<float>(rate) * 0.005F);
    for (std::size_t i = 1; i < count; ++i) {
        gain[i] = std::min(gain[i], gain[i - 1] + release);
    }
    // Counting down with i-- > 1 never wraps around for zero or one sample.
    for (std::size_t i = count; i-- > 1;) {
        gain[i - 1] = std::min(gain[i - 1], gain[i] + attack);
    }
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] *= gain[i];
    }
}

std::size_t CountClippedSamples(const std::vector<float>& samples) {
    std::size_t clipped = 0;
    std::size_t run = 0;
    int runSign = 0;
    for (const float sample : samples) {
        // A jump straight from above 0.98 to below -0.98 ends one run and starts another.
        const int sign = sample >= kClipLevel ? 1 : sample <= -kClipLevel ? -1 : 0;
        if (sign != 0 && sign == runSign) {
            ++run;
        } else {
            // Only runs of at least three samples count: 0.99, 0.99, 0.99, 0.5 gives 3, while
            // 0.99, 0.99, -0.99 gives 0.
            if (run >= kClippedRun) {
                clipped += run;
            }
            run = sign != 0 ? 1 : 0;
            runSign = sign;
        }
    }
    // A run still open at the end of the samples is added here.
    return clipped + (run >= kClippedRun ? run : 0);
}

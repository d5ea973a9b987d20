/*
 * Measures integrated loudness and true peak with libebur128, and brings a mono buffer to a target
 * loudness by repeating three steps: gain, peak limiting through LimitPeaks, and measuring again.
 * Each measurement builds a fresh one-channel state, and figures that cannot be measured stay at
 * -200.
 */
#include "platform/loudness/loudness_normaliser.h"

#include <ebur128.h>

#include <cmath>
#include <memory>

#include "core/sound/sound_edit.h"

namespace {

struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

double ToDb(double linear) {
    // Zero or negative values floor at -200 dB, where log10 would give minus infinity or NaN.
    return linear > 0 ? 20 * std::log10(linear) : -200;
}

void ApplyGain(std::vector<float>& samples, double db) {
    const auto gain = static_cast<float>(std::pow(10.0, db / 20));
    for (float& sample : samples) {
        sample *= gain;
    }
}

}  // namespace

LoudnessFigures MeasureLoudness(const std::vector<float>& samples, int rate) {
    LoudnessFigures figures;
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(1, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    // A failed init, an empty buffer or a failed feed answers the default figures, -200 for both.
    if (!state || samples.empty() ||
        ebur128_add_frames_float(state.get(), samples.data(), samples.size()) != EBUR128_SUCCESS) {
        return figures;
    }
    double loudness = 0;
    if (ebur128_loudness_global(state.get(), &loudness) == EBUR128_SUCCESS &&
        std::isfinite(loudness)) {
        figures.integrated = loudness;
    }
    double peak = 0;
    if (ebur128_true_peak(state.get(), 0, &peak) == EBUR128_SUCCESS) {
        figures.truePeak = ToDb(peak);
    }
    return figures;
}

LoudnessFigures NormaliseLoudness(std::vector<float>& samples, int rate, double target,
                                  double peakCeiling, std::string& error) {
    LoudnessFigures figures = MeasureLoudness(samples, rate);
    // -70 LUFS is the absolute gate of EBU R128; anything at or below it, including the -200 of an
    // unmeasured sound, is not normalised.
    if (figures.integrated <= -70) {
        error = "The recording is too short or too quiet to be measured.";
        return figures;
    }
    // Raise or lower to the target, hold the peaks, and again: holding the peaks takes a little
    // loudness away, which the next round gives back. Few rounds are ever needed.
    auto ceiling = static_cast<float>(std::pow(10.0, peakCeiling / 20));
    for (int round = 0; round < 8; ++round) {
        // For example, a measured -30 LUFS against a target of -23 applies +7 dB, a factor of
        // about 2.24.
        ApplyGain(samples, target - figures.integrated);
        LimitPeaks(samples, rate, ceiling);
        figures = MeasureLoudness(samples, rate);
        if (figures.truePeak > peakCeiling) {
            // True peaks lie between samples: hold the samples a little lower.
            ceiling *= static_cast<float>(std::pow(10.0, (peakCeiling - figures.truePeak) / 20));
            continue;
        }
        if (std::fabs(figures.integrated - target) <= 0.1) {
            break;
        }
    }
    // The error is cleared even when eight rounds end short of the target; the figures returned
    // show how close it came.
    error.clear();
    return figures;
}

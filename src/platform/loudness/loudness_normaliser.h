#pragma once

#include <string>
#include <vector>

// Every message and chime plays at one known loudness, so a volume found with one sound ("Find
// my volume") and the cap hold for all: -23 LUFS integrated, true peaks at or below -1 dBFS
// (EBU R128), measured with libebur128.
inline constexpr double kTargetLoudness = -23.0;   // LUFS
inline constexpr double kLoudnessTolerance = 1.0;  // LU either side
inline constexpr double kTruePeakCeiling = -1.0;   // dBFS

struct LoudnessFigures {
    double integrated = -200;  // LUFS; -200 when too short or too quiet to measure
    double truePeak = -200;    // dBFS
};

// Measures mono samples of -1..1. Sounds shorter than 400 ms have no integrated loudness.
LoudnessFigures MeasureLoudness(const std::vector<float>& samples, int rate);

// Brings mono samples to `target` LUFS with true peaks under `peakCeiling` dBFS, lowering only
// the peaks that would go above it. An encoder changes both a little, so a caller that encodes
// asks for a little less than kTruePeakCeiling, measures the file and corrects the target.
// Answers what it reached; `error` says why when the sound cannot be measured.
LoudnessFigures NormaliseLoudness(std::vector<float>& samples, int rate, double target,
                                  double peakCeiling, std::string& error);

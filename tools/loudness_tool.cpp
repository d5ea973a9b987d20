// Measures sound files, and brings one to the program's loudness, with the code the recorder uses:
//   somnicue_loudness measure FILE...        prints "<LUFS> <true peak dBFS> FILE" for each, or
//                                            "not measurable: <why> FILE" (then exits 1)
//   somnicue_loudness normalise IN OUT.wav [TARGET]
// normalise writes 16-bit mono 44.1 kHz samples, rounded (no dither), at TARGET LUFS (-23 unless
// given) with true peaks held a little under -1 dBFS, leaving the encoder room; scripts/make-sounds
// encodes the result and corrects TARGET by what the encoder moved.
#include <gst/gst.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gst/gst_mp3_codec.h"
#include "platform/loudness/loudness_normaliser.h"
#include "platform/loudness/wav_file.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPeakCeiling = kTruePeakCeiling - 0.5;

// Why the samples have no integrated loudness, or "" when they have one.
std::string Unmeasurable(const std::vector<float>& samples, const LoudnessFigures& figures) {
    if (figures.integrated > -200) {
        return "";
    }
    const double seconds = static_cast<double>(samples.size()) / kRate;
    char text[96];
    if (seconds < 0.4) {
        std::snprintf(text, sizeof text, "too short (%.2f s; at least 0.4 s)", seconds);
    } else {
        std::snprintf(text, sizeof text, "silent or too quiet");
    }
    return text;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: somnicue_loudness measure FILE...\n"
                 "       somnicue_loudness normalise IN OUT.wav [TARGET]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    if (argc < 3) {
        return Usage();
    }
    const std::string command = argv[1];
    std::vector<float> samples;
    std::string error;
    if (command == "measure") {
        int result = 0;
        for (int i = 2; i < argc; ++i) {
            if (!DecodeToMono(argv[i], kRate, samples, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const LoudnessFigures figures = MeasureLoudness(samples, kRate);
            if (const std::string why = Unmeasurable(samples, figures); !why.empty()) {
                std::printf("not measurable: %s %s\n", why.c_str(), argv[i]);
                result = 1;
                continue;
            }
            std::printf("%.2f %.2f %s\n", figures.integrated, figures.truePeak, argv[i]);
        }
        return result;
    }
    if (command == "normalise" && (argc == 4 || argc == 5)) {
        const double target = argc == 5 ? std::atof(argv[4]) : kTargetLoudness;
        if (!DecodeToMono(argv[2], kRate, samples, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        NormaliseLoudness(samples, kRate, target, kPeakCeiling, error);
        if (!error.empty() || !WriteMonoWav(argv[3], samples, kRate)) {
            std::fprintf(stderr, "%s: %s\n", argv[2],
                         error.empty() ? "not written" : error.c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}

// Measures sound files, and brings one to the program's loudness, with the code the recorder uses:
//   somnicue_loudness measure FILE...        prints "<LUFS> <true peak dBFS> FILE" for each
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

namespace {

constexpr int kRate = 44100;
constexpr double kPeakCeiling = kTruePeakCeiling - 0.5;

bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (const float sample : samples) {
        const long value = std::lround(std::fmax(-1.0, std::fmin(1.0, sample)) * 32767);
        put(static_cast<uint16_t>(static_cast<int16_t>(value)), 2);
    }
    return static_cast<bool>(out);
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
        for (int i = 2; i < argc; ++i) {
            if (!DecodeToMono(argv[i], kRate, samples, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const LoudnessFigures figures = MeasureLoudness(samples, kRate);
            std::printf("%.2f %.2f %s\n", figures.integrated, figures.truePeak, argv[i]);
        }
        return 0;
    }
    if (command == "normalise" && (argc == 4 || argc == 5)) {
        const double target = argc == 5 ? std::atof(argv[4]) : kTargetLoudness;
        if (!DecodeToMono(argv[2], kRate, samples, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        NormaliseLoudness(samples, kRate, target, kPeakCeiling, error);
        if (!error.empty() || !WriteWav(argv[3], samples)) {
            std::fprintf(stderr, "%s: %s\n", argv[2],
                         error.empty() ? "not written" : error.c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}

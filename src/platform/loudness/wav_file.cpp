/*
 * Writes a 44-byte RIFF header followed by 16-bit samples, all written low byte first.
 */
#include "platform/loudness/wav_file.h"

#include <cmath>
#include <cstdint>
#include <fstream>

bool WriteMonoWav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (const float sample : samples) {
        // Clamped to [-1, 1] and scaled; for example, 0.5 gives lround(16383.5) = 16384, and -1
        // gives -32767.
        const long value = std::lround(std::fmax(-1.0, std::fmin(1.0, sample)) * 32767);
        // Casting to int16 and then to uint16 keeps the two's-complement bits, which put writes
        // out low byte first.
        put(static_cast<uint16_t>(static_cast<int16_t>(value)), 2);
    }
    return static_cast<bool>(out);
}

#pragma once

#include <string>
#include <vector>

// Writes samples in [-1, 1] (held to it) as a 16-bit mono PCM WAV file at `rate` samples a second,
// rounded, without dither. False when the file could not be written.
bool WriteMonoWav(const std::string& path, const std::vector<float>& samples, int rate);

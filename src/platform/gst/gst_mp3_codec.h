#pragma once

#include <string>
#include <vector>

// Whole-file conversions between MP3 (or any sound file GStreamer reads) and mono samples of
// -1..1, run to their end on the calling thread: only off the window's thread.

// Decodes a sound file to mono samples at `rate`. False with `error` filled when it cannot.
bool DecodeToMono(const std::string& path, int rate, std::vector<float>& samples,
                  std::string& error);

// Encodes mono samples at `rate` as a mono MP3 at 96 kbit/s (GStreamer's lamemp3enc).
bool EncodeMp3(const std::vector<float>& samples, int rate, const std::string& path,
               std::string& error);

#pragma once

#include <cstddef>
#include <vector>

// Plain edits of a mono recording held as samples of -1..1: finding where the voice begins and
// ends, holding the peaks under a ceiling without audible steps, and telling a clipped recording.

struct SoundSpan {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last sample kept; begin == end: nothing but silence
};

// The part of the recording worth keeping: from a little before the first sound to a little after
// the last. Sound is what stands clearly above the recording's own background (its quietest
// tenth) and within 40 dB of its loudest moment; breathing and room noise before and after are cut.
SoundSpan FindSoundSpan(const std::vector<float>& samples, int rate);

// Keeps only the span, with 10 ms fades at both ends so the cut makes no click.
std::vector<float> CutToSpan(const std::vector<float>& samples, SoundSpan span, int rate);

// Lowers the gain around every sample louder than `ceiling` (0..1) so that none is: the gain falls
// over 5 ms before such a sample and recovers over 80 ms after it. Quieter passages are untouched.
void LimitPeaks(std::vector<float>& samples, int rate, float ceiling);

// The samples of a recording that was clipped: those at full scale or beyond (from 0.98, about
// -0.2 dBFS, as a resampled flat top wavers a little) in runs of at least three of one sign. A
// voice that merely peaks near full scale touches it for a sample or two; an input too loud for
// the sound card holds it, and no later lowering of the level takes the distortion out.
std::size_t CountClippedSamples(const std::vector<float>& samples);

#pragma once

// A whole number in [low, high]. The formula rounds (high - low) * R / 32768 + 0.5 down, with R
// uniform in 0..32767, so the two ends of the range come up half as often as each inner value.
// The episode times keep this formula. The generator is seeded once per process from the time.
int RandomInRange(int low, int high);

// The same formula for a given R (0..32767); what RandomInRange computes. Computed without
// overflow for any int bounds, also when high - low does not fit in an int.
int RandomInRangeFor(int low, int high, int r);

// A whole number in [low, high], every value equally likely (low <= high), from the same
// generator: the choice among sound files.
int RandomUniform(int low, int high);

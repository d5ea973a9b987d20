#include "core/util/random.h"

#include <cmath>
#include <ctime>
#include <random>

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)));
    return generator;
}

int NextR() {
    std::uniform_int_distribution<int> r(0, 32767);
    return r(Generator());
}

}  // namespace

int RandomInRangeFor(int low, int high, int r) {
    // In double the span and the offset are exact for any int bounds, and low + offset lies
    // between low and high, so the cast back to int is always defined.
    const double span = static_cast<double>(high) - static_cast<double>(low);
    const double offset = std::trunc(span * (r / 32768.0) + 0.5);
    return static_cast<int>(static_cast<double>(low) + offset);
}

int RandomInRange(int low, int high) {
    return RandomInRangeFor(low, high, NextR());
}

int RandomUniform(int low, int high) {
    std::uniform_int_distribution<int> pick(low, high);
    return pick(Generator());
}

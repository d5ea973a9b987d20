#include "core/util/random.h"

#include <cmath>
#include <ctime>
#include <random>

namespace {

int NextR() {
    static std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)));
    static std::uniform_int_distribution<int> r(0, 32767);
    return r(generator);
}

}  // namespace

int RandomInRangeFor(int low, int high, int r) {
    const double span = static_cast<double>(high) - static_cast<double>(low);
    return low + static_cast<int>(std::trunc(span * (r / 32768.0) + 0.5));
}

int RandomInRange(int low, int high) {
    return RandomInRangeFor(low, high, NextR());
}

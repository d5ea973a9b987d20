#pragma once

#include <cstdint>
#include <limits>

// Sums and differences of 64-bit values from the settings file, which may hold anything: a result
// beyond the range stops at its end instead of wrapping around.
inline int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

inline int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

/*
 * Converts a wall-clock second into local broken-down time with localtime_r.
 */
#include "core/util/clock.h"

std::tm LocalTime(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

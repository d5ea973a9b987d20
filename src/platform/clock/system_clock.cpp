/*
 * Gives the system clock's whole seconds since its epoch; duration_cast truncates.
 */
#include "platform/clock/system_clock.h"

#include <chrono>

int64_t SystemClock::Now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

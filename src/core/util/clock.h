#pragma once

#include <cstdint>
#include <ctime>

// Every reader of the time goes through a Clock, so tests can fix the time.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock seconds since 1970-01-01 UTC.
    virtual int64_t Now() const = 0;
};

// Broken-down local time of a wall-clock second (honours TZ).
std::tm LocalTime(int64_t seconds);

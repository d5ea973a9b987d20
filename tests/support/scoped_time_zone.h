#pragma once

#include <cstdlib>
#include <ctime>

// Sets the time zone (a zone name or a POSIX TZ rule) for a part of a test, and back to UTC, as
// every test runs, after it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
};

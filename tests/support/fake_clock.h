#pragma once

#include "core/util/clock.h"

// A clock that stands still until the test moves it.
class FakeClock : public Clock {
public:
    explicit FakeClock(int64_t now = 0) : now_(now) {}
    int64_t Now() const override { return now_; }
    void Set(int64_t now) { now_ = now; }
    void Advance(int64_t seconds) { now_ += seconds; }

private:
    int64_t now_;
};

// The nights the tests run in: Saturday, Dec 12, 2026 at 11:30pm UTC, and an hour earlier.
inline constexpr int64_t kSaturdayNight = 1797118200;
inline constexpr int64_t kSaturdayEvening = kSaturdayNight - 3600;

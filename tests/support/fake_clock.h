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

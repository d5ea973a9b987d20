#pragma once

#include <cstdint>
#include <utility>

#include "core/engine/repeating_timer.h"
#include "support/fake_clock.h"

// A repeating timer that ticks as the test moves the fake clock: Advance moves the clock a second
// at a time and ticks whenever a whole interval has passed since the start or the last tick.
class FakeTimer : public RepeatingTimer {
public:
    explicit FakeTimer(FakeClock& clock) : clock_(clock) {}

    void Start(int intervalMs, Tick tick) override {
        intervalMs_ = intervalMs;
        tick_ = std::move(tick);
        sinceTickMs_ = 0;
        running_ = true;
        ++starts;
    }
    void Stop() override { running_ = false; }
    bool IsRunning() const override { return running_; }
    int IntervalMs() const { return intervalMs_; }

    void Advance(int64_t seconds) {
        for (int64_t i = 0; i < seconds; ++i) {
            clock_.Advance(1);
            sinceTickMs_ += 1000;
            while (running_ && intervalMs_ > 0 && sinceTickMs_ >= intervalMs_) {
                sinceTickMs_ -= intervalMs_;
                ++ticks;
                tick_();
            }
        }
    }

    int starts = 0;
    int ticks = 0;

private:
    FakeClock& clock_;
    Tick tick_;
    int intervalMs_ = 0;
    int64_t sinceTickMs_ = 0;
    bool running_ = false;
};

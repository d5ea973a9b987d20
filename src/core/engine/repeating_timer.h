#pragma once

#include <functional>

// A repeating timer on the engine's thread (the window's event loop): once started, it calls its
// tick every interval until it is stopped. The night's trigger check runs on one.
class RepeatingTimer {
public:
    using Tick = std::function<void()>;

    virtual ~RepeatingTimer() = default;
    // Calls `tick` every `intervalMs` milliseconds from now on; a running timer starts anew.
    virtual void Start(int intervalMs, Tick tick) = 0;
    // No tick comes after Stop.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

// A timer without an event loop: it knows whether it runs and never ticks, so whoever holds the
// engine runs its trigger check by hand.
class UntickedTimer : public RepeatingTimer {
public:
    void Start(int, Tick) override { running_ = true; }
    void Stop() override { running_ = false; }
    bool IsRunning() const override { return running_; }

private:
    bool running_ = false;
};

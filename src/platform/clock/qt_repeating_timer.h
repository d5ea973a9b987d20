#pragma once

#include <QTimer>

#include "core/engine/repeating_timer.h"

// The engine's repeating timer on Qt's event loop (the thread it is made on).
class QtRepeatingTimer : public RepeatingTimer {
public:
    QtRepeatingTimer();
    QtRepeatingTimer(const QtRepeatingTimer&) = delete;
    QtRepeatingTimer& operator=(const QtRepeatingTimer&) = delete;

    void Start(int intervalMs, Tick tick) override;
    void Stop() override;
    bool IsRunning() const override { return timer_.isActive(); }
    int IntervalMs() const { return timer_.interval(); }

private:
    QTimer timer_;
    Tick tick_;
};

/*
 * Runs the engine's tick on a QTimer. Start stores the tick and restarts the timer, and each
 * timeout calls the stored tick if there is one.
 */
#include "platform/clock/qt_repeating_timer.h"

#include <utility>

QtRepeatingTimer::QtRepeatingTimer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (tick_) {
            tick_();
        }
    });
}

void QtRepeatingTimer::Start(int intervalMs, Tick tick) {
    tick_ = std::move(tick);
    timer_.start(intervalMs);
}

void QtRepeatingTimer::Stop() {
    timer_.stop();
}

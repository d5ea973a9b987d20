#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

// The longest time the event loop of the thread that makes it was kept from running, as a window
// would feel it: a timer ticks every few milliseconds, and the longest gap between two ticks,
// less the tick, is how long the loop was held. Made on the window's thread before the code under
// test runs; read on the same thread.
class StallDetector : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    explicit StallDetector(std::chrono::milliseconds tick = std::chrono::milliseconds(5))
        : tick_(tick), last_(Clock::now()) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(static_cast<int>(tick.count()));
        connect(&timer_, &QTimer::timeout, this, [this] { Note(Clock::now()); });
        timer_.start();
    }

    // The longest stall so far, counting the one going on now (code that blocks and is checked
    // before the loop runs again).
    std::chrono::milliseconds Longest() const { return std::max(longest_, Gap(Clock::now())); }

    // Runs work the window's thread would run from one event (a timer's tick, a click), and counts
    // it as the stall it is: the loop runs nothing else meanwhile.
    template <typename Work>
    void Run(Work&& work) {
        const auto start = Clock::now();
        work();
        longest_ = std::max(
            longest_, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
        last_ = Clock::now();
    }

    // Runs the test's own blocking work (a call to a mock service, a look into a file) and leaves
    // its time out: the loop is held by the test then, not by the code under test.
    template <typename Work>
    auto Unwatched(Work&& work) {
        Note(Clock::now());
        struct Resume {
            StallDetector* detector;
            ~Resume() { detector->last_ = Clock::now(); }
        } resume{this};
        return work();
    }

    // Starts measuring afresh, leaving out what was set up before.
    void Reset() {
        last_ = Clock::now();
        longest_ = std::chrono::milliseconds(0);
    }

private:
    std::chrono::milliseconds Gap(Clock::time_point now) const {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_) - tick_;
        return std::max(gap, std::chrono::milliseconds(0));
    }

    void Note(Clock::time_point now) {
        longest_ = std::max(longest_, Gap(now));
        last_ = now;
    }

    QTimer timer_;
    std::chrono::milliseconds tick_;
    Clock::time_point last_;
    std::chrono::milliseconds longest_{0};
};

// The longest the window's thread may be held while work that must never wait on it goes on (the
// bus, the journal's file, the media layer's start). Well above what a loaded machine adds by
// itself (up to about 70 ms was seen with a build running on both cores of two), well below what
// any of those waits costs when it does happen (a second or more in the tests).
// A build with the address sanitizer runs everything several times slower, so its bounds are
// three times as wide; the plain build still tells a wait from none.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowBuildFactor = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSlowBuildFactor = 3;
#else
inline constexpr int kSlowBuildFactor = 1;
#endif
#else
inline constexpr int kSlowBuildFactor = 1;
#endif
inline constexpr std::chrono::milliseconds kNeverWaitsBound{200 * kSlowBuildFactor};

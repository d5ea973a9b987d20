#pragma once

#include <functional>
#include <string>

// Keeps the computer from sleeping while it is held: a suspended computer plays no cues.
class SleepInhibitor {
public:
    // Told why the system cannot or will not hold off sleep.
    using Refusal = std::function<void(const std::string& error)>;

    virtual ~SleepInhibitor() = default;
    // Asks the system to hold off sleep, giving `why` to anyone who asks what blocks it. Returns
    // at once: the system may take its time to answer, and the caller's thread never waits for
    // it. When the system cannot or will not, `refused` is called with the reason, at once or
    // later on the caller's thread. After Release, or the inhibitor's end, it is never called.
    virtual void Take(const std::string& why, Refusal refused) = 0;
    // Lets the system sleep again, and drops a request still unanswered: an answer that comes
    // later is let go at once. Does nothing when nothing is held or asked.
    virtual void Release() = 0;
};

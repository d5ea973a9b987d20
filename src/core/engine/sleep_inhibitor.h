#pragma once

#include <string>

// Keeps the computer from sleeping while it is held: a suspended computer plays no cues.
class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // Asks the system to hold off sleep, giving `why` to anyone who asks what blocks it. Answers
    // false, with the reason in `error`, when the system cannot or will not.
    virtual bool Take(const std::string& why, std::string& error) = 0;
    // Lets the system sleep again. Does nothing when nothing is held.
    virtual void Release() = 0;
};

#pragma once

#include <string>

#include "core/engine/sleep_inhibitor.h"

// The sleep inhibitor of systemd-logind, over the system bus: Inhibit("sleep", "Somnicue", why,
// "block") answers a file descriptor, and the computer does not suspend while it is open. Closing
// it releases the inhibitor; so does the program's end, however it ends.
class LogindSleepInhibitor : public SleepInhibitor {
public:
    // timeoutMs: how long logind may take to answer before sleep counts as not blocked.
    explicit LogindSleepInhibitor(int timeoutMs = 3000) : timeoutMs_(timeoutMs) {}
    ~LogindSleepInhibitor() override;
    LogindSleepInhibitor(const LogindSleepInhibitor&) = delete;
    LogindSleepInhibitor& operator=(const LogindSleepInhibitor&) = delete;

    bool Take(const std::string& why, std::string& error) override;
    void Release() override;

private:
    int timeoutMs_;
    int fd_ = -1;
};

#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <QString>

#include "core/engine/sleep_inhibitor.h"

class QDBusPendingCallWatcher;
class QObject;

// The sleep inhibitor of systemd-logind, over the system bus: Inhibit("sleep", "Somnicue", why,
// "block") answers a file descriptor, and the computer does not suspend while it is open. Closing
// it releases the inhibitor; so does the program's end, however it ends.
//
// The thread that takes it never waits on the bus: the connection is made on a worker thread
// (a bus that accepts and never answers is given up after the time-out), and the call is a
// pending call whose answer comes back through the event loop. An answer that comes after
// Release, or after the time-out, is let go at once.
class LogindSleepInhibitor : public SleepInhibitor {
public:
    // timeoutMs: how long the bus and logind may take to answer before sleep counts as not
    // blocked.
    explicit LogindSleepInhibitor(int timeoutMs = 3000);
    ~LogindSleepInhibitor() override;
    LogindSleepInhibitor(const LogindSleepInhibitor&) = delete;
    LogindSleepInhibitor& operator=(const LogindSleepInhibitor&) = delete;

    void Take(const std::string& why, Refusal refused) override;
    void Release() override;

    // Whether logind's inhibitor is held now (asked, answered and kept).
    bool IsHeld() const { return fd_ >= 0; }

    struct Mailbox;  // where worker threads post what they learnt; outlives the inhibitor

private:
    void Connected(std::uint64_t request, const QString& connection, const std::string& error);
    void Answered(std::uint64_t request, const QString& connection,
                  QDBusPendingCallWatcher* watcher);
    void Refuse(const std::string& error);
    void Disconnect(const QString& connection);

    int timeoutMs_;
    int fd_ = -1;
    std::uint64_t request_ = 0;  // the request being answered; 0 when none waits
    std::uint64_t lastRequest_ = 0;
    std::string why_;
    Refusal refused_;
    std::set<QString> connections_;     // open, one per request still in flight
    std::unique_ptr<QObject> context_;  // answers are delivered to it, on this thread
    std::shared_ptr<Mailbox> mailbox_;
};

#pragma once

#include "core/engine/engine_ports.h"
#include "core/engine/sleep_inhibitor.h"

// Holds the sleep inhibitor while the night wants it (engaged, or an episode still playing). When
// the system refuses, the history and the log say once, for that night, that the computer may
// sleep; the night goes on all the same.
class StayAwake {
public:
    // A null inhibitor keeps nothing awake and says nothing.
    StayAwake(SleepInhibitor* inhibitor, EngineOutput& output);
    // Releases what is held.
    ~StayAwake();
    StayAwake(const StayAwake&) = delete;
    StayAwake& operator=(const StayAwake&) = delete;

    // Takes the inhibitor when `wanted` becomes true, releases it when it becomes false. A
    // refusal is not retried until the night is over (wanted false) and wanted again. Never waits
    // for the system's answer.
    void Follow(bool wanted);
    bool IsHeld() const { return held_; }

private:
    SleepInhibitor* inhibitor_;
    EngineOutput& output_;
    bool wanted_ = false;
    bool held_ = false;
};

// What the inhibitor tells the system and anyone who lists what keeps it awake.
inline constexpr const char* kStayAwakeReason = "Sound cues are scheduled for tonight";

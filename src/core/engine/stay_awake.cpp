#include "core/engine/stay_awake.h"

StayAwake::StayAwake(SleepInhibitor* inhibitor, EngineOutput& output)
    : inhibitor_(inhibitor), output_(output) {}

StayAwake::~StayAwake() {
    Follow(false);
}

void StayAwake::Follow(bool wanted) {
    if (inhibitor_ == nullptr || wanted == wanted_) {
        return;
    }
    wanted_ = wanted;
    if (!wanted) {
        if (held_) {
            inhibitor_->Release();
            held_ = false;
        }
        return;
    }
    // Counted as held from the moment it is asked: the answer may come later, or a refusal.
    held_ = true;
    inhibitor_->Take(kStayAwakeReason, [this](const std::string& error) {
        held_ = false;
        output_.ReportError(
            "The computer may sleep and miss the cues: it could not be kept awake (" + error +
            ").");
    });
}

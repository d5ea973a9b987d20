/*
 * Takes the newest nights that count as evidence, then counts those woken by a cue and those
 * neither heard nor woken, and steps both volumes down or up from that. Each step is measured from
 * the volume as heard, that is, clamped to the cap. Comparing the result with that heard level
 * decides whether applying would change anything.
 */
#include "core/journal/journal_advice.h"

#include <algorithm>

namespace {

constexpr size_t kNightsConsidered = 3;
constexpr int kWokeNightsForLower = 2;

// Both volumes must equal the current ones, so changing either volume makes the count start
// afresh.
bool IsEvidence(const JournalNight& night, const CurrentVolumes& now) {
    return !night.episodes.empty() && night.report.has_value() && !night.report->skipped &&
           night.night.settings.chimeVolume == now.chimePercent &&
           night.night.settings.messageVolume == now.messagePercent;
}

int Ceiling(const CurrentVolumes& now) {
    return std::clamp(now.capPercent, 0, 100);
}

// What the sleeper hears: a volume above the cap plays at the cap, so steps start from there.
int Heard(int percent, const CurrentVolumes& now) {
    return std::clamp(percent, 0, Ceiling(now));
}

int Step(int percent) {
    // Adding 2 before the division rounds to the nearest: 12 gives 2 and 13 gives 3; values under
    // 3 give 0, which is raised to 1.
    return std::max(1, (percent + 2) / 5);  // a fifth, rounded
}

int StepDown(int percent, const CurrentVolumes& now) {
    const int heard = Heard(percent, now);
    // A heard level of 1 or less stays where it is; 20 goes to 16; the result is never below 1.
    return heard <= 1 ? heard : std::max(1, heard - Step(heard));
}

int StepUp(int percent, const CurrentVolumes& now) {
    const int heard = Heard(percent, now);
    // Under a cap of 100, 50 goes to 60; under a cap of 55, the same 50 stops at 55.
    return heard >= Ceiling(now) ? heard : std::min(Ceiling(now), heard + Step(heard));
}

std::string Percent(int percent) {
    return std::to_string(percent) + " %";
}

std::string Proposal(const VolumeAdvice& advice) {
    return "chime " + Percent(advice.chimePercent) + ", message " + Percent(advice.messagePercent);
}

}  // namespace

VolumeAdvice AdviseVolumes(const std::vector<JournalNight>& nights, const CurrentVolumes& now) {
    std::vector<const JournalNight*> recent;
    // Walks from the newest night backwards and stops after three qualifying nights, so older
    // nights are never looked at.
    for (auto it = nights.rbegin(); it != nights.rend() && recent.size() < kNightsConsidered;
         ++it) {
        if (IsEvidence(*it, now)) {
            recent.push_back(&*it);
        }
    }
    const auto count = [&recent](auto predicate) {
        return static_cast<int>(std::count_if(recent.begin(), recent.end(), predicate));
    };
    const int woke =
        count([](const JournalNight* n) { return n->report->wokeByCue == ReportAnswer::Yes; });
    // A night woken by a cue is left out here even when heardCue is No, so no night counts toward
    // both lowering and raising.
    const int unheard = count([](const JournalNight* n) {
        return n->report->heardCue == ReportAnswer::No && n->report->wokeByCue != ReportAnswer::Yes;
    });

    VolumeAdvice advice;
    // Lowering is tried first. Raising needs exactly three evidence nights, all unheard, so with
    // fewer than three nights the only possible advice is to lower.
    if (woke >= kWokeNightsForLower) {
        advice.kind = VolumeAdvice::Kind::Lower;
        advice.chimePercent = StepDown(now.chimePercent, now);
        advice.messagePercent = StepDown(now.messagePercent, now);
        // The comparison is with the heard levels, not the set ones: a chime set at 80 under a cap
        // of 50 steps to 40, which is below 50, so applying changes something.
        advice.canApply = advice.chimePercent < Heard(now.chimePercent, now) ||
                          advice.messagePercent < Heard(now.messagePercent, now);
        const std::string reason = "Cues woke you on " + std::to_string(woke) + " of the last " +
                                   std::to_string(recent.size()) + " nights";
        advice.text = advice.canApply ? reason + ": try lower volumes (" + Proposal(advice) + ")."
                                      : reason + ", and the volumes are as low as they go.";
    } else if (recent.size() == kNightsConsidered && unheard == static_cast<int>(recent.size())) {
        advice.kind = VolumeAdvice::Kind::Higher;
        advice.chimePercent = StepUp(now.chimePercent, now);
        advice.messagePercent = StepUp(now.messagePercent, now);
        advice.canApply = advice.chimePercent > Heard(now.chimePercent, now) ||
                          advice.messagePercent > Heard(now.messagePercent, now);
        const std::string reason =
            "On the last 3 nights you did not hear the cues and they did not wake you";
        advice.text = advice.canApply
                          ? reason + ": try higher volumes (" + Proposal(advice) + ")."
                          : reason + ", and the volumes are at the \"never louder than\" cap (" +
                                Percent(Ceiling(now)) + "): raise it in the options.";
    }
    // When neither rule holds, the advice keeps Kind::None, canApply false and empty text.
    return advice;
}

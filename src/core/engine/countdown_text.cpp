#include "core/engine/countdown_text.h"

#include "core/util/saturating.h"
#include "core/util/text_utils.h"
#include "core/util/time_text.h"

std::string CountdownSpanText(int64_t seconds) {
    return TimeSpanText(static_cast<double>(seconds), "less than a second", 2);
}

std::optional<std::string> CountdownText(const EpisodeSchedule& schedule, int64_t now,
                                         bool hideCountdown, int64_t subsequentEpisodeCount) {
    if (schedule.triggering || !schedule.engaged) {
        return std::nullopt;
    }
    if (hideCountdown) {
        // Two spaces between "minutes" and "+-": the pieces are joined as they are.
        return "Episode scheduled " + CountdownSpanText(SaturatingSub(now, schedule.scheduledAt)) +
               " ago for " + IntToText(schedule.scheduledMinutes) + " minutes " + " +- " +
               IntToText(schedule.scheduledPercent) + "%.";
    }
    // Counts and times from a hand-edited file can be anything: they saturate, never wrap.
    return CountdownSpanText(SaturatingSub(schedule.targetTime, now)) +
           " until next episode triggers (" + IntToText(SaturatingAdd(schedule.episodeCount, 1)) +
           " of " + IntToText(SaturatingAdd(subsequentEpisodeCount, 1)) + ").";
}

std::string PlanCountdownText(const PlanCountdown& countdown, int64_t now, bool hideCountdown) {
    const auto until = [&](const std::string& what) {
        return hideCountdown
                   ? "Waiting for " + what + "."
                   : CountdownSpanText(SaturatingSub(countdown.at, now)) + " until " + what + ".";
    };
    switch (countdown.next) {
        case PlanCountdown::Next::SleepOnset:
            return "Finding sleep onset: answer the soft tones with any key while awake.";
        case PlanCountdown::Next::Alarm:
            return until("the wake-back-to-bed alarm");
        case PlanCountdown::Next::Practice:
            return "Practice round: do the reality check when asked, then sleep again.";
        case PlanCountdown::Next::Window:
            break;
    }
    return until("late REM window " + IntToText(countdown.window) + " of " +
                 IntToText(countdown.windows));
}

/*
 * Builds the status texts for the timer night's countdown and for a night plan's next step.
 * CountdownText and PlanCountdownText choose the message from the schedule or plan state. They
 * work out spans with saturating arithmetic, then put them in words with CountdownSpanText (two
 * parts at most) or SpanText.
 */
#include "core/engine/countdown_text.h"

#include <string>

#include "core/util/saturating.h"
#include "core/util/text_utils.h"
#include "core/util/time_text.h"

std::string CountdownSpanText(int64_t seconds) {
    return TimeSpanText(static_cast<double>(seconds), "less than a second", 2);
}

// Names up to two nonzero units, largest first. Negating in unsigned arithmetic keeps even the
// most negative input representable. For example, 90061 s gives "1 day, 1 hour", and 86401 s gives
// "1 day, 1 second".
std::string SpanText(int64_t seconds) {
    // The magnitude, as the countdown's: a moment just past is said as the span it is.
    uint64_t rest =
        seconds < 0 ? uint64_t{0} - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    struct Unit {
        uint64_t seconds;
        const char* name;
    };
    constexpr Unit kUnits[] = {{86400, "day"}, {3600, "hour"}, {60, "minute"}, {1, "second"}};
    constexpr int kMostParts = 2;
    std::string text;
    int parts = 0;
    for (const Unit& unit : kUnits) {
        const uint64_t count = rest / unit.seconds;
        rest %= unit.seconds;
        // A zero unit uses up no part, so the two parts need not be neighbouring units; after two
        // parts the remaining units are dropped.
        if (count == 0 || parts == kMostParts) {
            continue;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + unit.name +
                (count == 1 ? "" : "s");
        ++parts;
    }
    // Zero seconds names no unit at all.
    return text.empty() ? "less than a second" : text;
}

std::optional<std::string> CountdownText(const EpisodeSchedule& schedule, int64_t now,
                                         bool hideCountdown, int64_t subsequentEpisodeCount) {
    // No countdown is shown while an episode plays or when the schedule is not engaged.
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
    // With hideCountdown no time is given, as in "Waiting for the wake-back-to-bed alarm.";
    // otherwise the span from now to countdown.at comes first.
    const auto until = [&](const std::string& what) {
        return hideCountdown ? "Waiting for " + what + "."
                             : SpanText(SaturatingSub(countdown.at, now)) + " until " + what + ".";
    };
    switch (countdown.next) {
        case PlanCountdown::Next::SleepOnset:
            // A replyTakenAt of 0 means no reply has been taken, so no prefix is added.
            return (countdown.replyTakenAt != 0
                        ? "Reply taken at " + ClockTimeText(countdown.replyTakenAt) + ". "
                        : std::string()) +
                   "Finding sleep onset: answer the soft tones with any key while awake.";
        case PlanCountdown::Next::Alarm:
            return until("the wake-back-to-bed alarm");
        case PlanCountdown::Next::Practice:
            return "Practice round: do the reality check when asked, then sleep again.";
        case PlanCountdown::Next::Window:
            break;
    }
    // Window reaches this line, as does any value no case returns for, e.g. "2 hours until late
    // REM window 2 of 3."
    return until("late REM window " + IntToText(countdown.window) + " of " +
                 IntToText(countdown.windows));
}

/*
 * Keeps the night's EpisodeSchedule. Engaging or restarting draws a primary target from the
 * first-episode minutes. Each trigger check compares the wall clock with that target, starts the
 * episode through EpisodeTrigger, counts it and draws the next target from the subsequent minutes;
 * once the count exceeds the configured number of subsequent episodes, the scheduler disengages
 * itself. The status text comes from a night plan's countdown source when that answers, otherwise
 * from CountdownText. `finishing_` lets this self-disengage leave the last episode's sounds
 * playing, while every other disengage stops them.
 */
#include "core/engine/episode_scheduler.h"

#include <cmath>
#include <limits>

#include "core/engine/countdown_text.h"
#include "core/util/random.h"
#include "core/util/text_utils.h"
#include "core/util/time_text.h"

namespace {

// The random draw takes int bounds; a shift beyond ±68 years is cut there.
int ClampToInt(double value) {
    // Doubles beyond the int range are cut to its ends, e.g. 3e9 becomes INT_MAX.
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    return static_cast<int>(value > kMax ? kMax : (value < kMin ? kMin : value));
}

// Absurd settings must not wrap a time around into the past: sums saturate.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    // Overflow can only happen in the direction of b's sign, so b chooses which end to saturate
    // at, e.g. INT64_MAX - 10 plus 60 gives INT64_MAX.
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

int64_t SaturatingMinutesToSeconds(int64_t minutes) {
    int64_t seconds = 0;
    if (__builtin_mul_overflow(minutes, int64_t{60}, &seconds)) {
        return minutes > 0 ? std::numeric_limits<int64_t>::max()
                           : std::numeric_limits<int64_t>::min();
    }
    return seconds;
}

}  // namespace

std::string EpisodeLabel(int64_t episodeCount, int64_t subsequentEpisodeCount) {
    // Count 0 gives the primary label; count 2 with 3 subsequent episodes gives "subsequent
    // episode (2 of 3)".
    if (episodeCount == 0) {
        return "primary episode";
    }
    return "subsequent episode (" + IntToText(episodeCount) + " of " +
           IntToText(subsequentEpisodeCount) + ")";
}

EpisodeScheduler::EpisodeScheduler(EpisodeSchedule& schedule, const Clock& clock,
                                   const Settings& settings, EngineOutput& output,
                                   EngagedFollower& follower, EpisodeSounds& sounds,
                                   EpisodeTrigger& trigger, RandomFunction random)
    : schedule_(schedule),
      clock_(clock),
      settings_(settings),
      output_(output),
      follower_(follower),
      sounds_(sounds),
      trigger_(trigger),
      random_(random ? std::move(random) : RandomFunction(RandomInRange)) {}

std::string EpisodeScheduler::DateText() const {
    return NowText(false, true, clock_);
}

void EpisodeScheduler::SetEngaged(bool state) {
    // The same state again writes no history line and does not tell the follower.
    if (state == schedule_.engaged) {
        return;
    }
    schedule_.engaged = state;
    if (state) {
        output_.AddHistoryLine("Engaging timer on " + DateText() + ".");
    } else {
        output_.AddHistoryLine("Dis-engaged timer.");
        output_.SetStatusText("Dis-engaged timer.", false);
    }
    // The follower is told after `engaged` holds the new state and before the new target is drawn.
    follower_.EngagedChanged(state);
    if (state) {
        // Passes false so that it does not call SetEngaged again.
        RestartSchedule(false);
    } else if (!finishing_) {
        sounds_.StopAllSounds();
    }
    UpdateCountdownDisplay();
}

void EpisodeScheduler::ResetTimer(bool engage) {
    if (schedule_.engaged) {
        output_.AddHistoryLine("Reseting timer on " + DateText() + ".");
    }
    RestartSchedule(engage);
}

// When not yet engaged, SetEngaged(true) already restarts the schedule, so the primary target is
// drawn twice and the second draw stands.
void EpisodeScheduler::RestartSchedule(bool engage) {
    if (engage) {
        SetEngaged(true);
    }
    ScheduleNextEpisode(0);
    // The count is zeroed before the countdown is written, so the display shows the primary
    // episode.
    schedule_.episodeCount = 0;
    UpdateCountdownDisplay();
    sounds_.StopAllSounds();
}

void EpisodeScheduler::ScheduleNextEpisode(int64_t episodesDone) {
    const int64_t minutes =
        episodesDone == 0 ? settings_.Int(kFirstEpisodeMinutes) : settings_.Int(kSubsequentMinutes);
    schedule_.scheduledAt = clock_.Now();
    schedule_.scheduledMinutes = minutes;
    schedule_.scheduledPercent = settings_.Int(kRandomizationPercent);
    schedule_.targetTime = ComputeTargetTime(minutes);
}

int64_t EpisodeScheduler::ComputeTargetTime(int64_t minutes) {
    const double percent = static_cast<double>(settings_.Int(kRandomizationPercent));
    // With 20 percent and 30 minutes, the deviation is 0.2 * 30 * 60 = 360 s, so the target is now
    // + 1800 s shifted by a whole number in [-360, 360].
    const double deviation = percent * 0.01 * static_cast<double>(minutes) * 60.0;
    const int lo = ClampToInt(std::trunc(-deviation));
    const int hi = ClampToInt(std::trunc(deviation));
    const int shift = random_(lo, hi);
    return SaturatingAdd(SaturatingAdd(clock_.Now(), SaturatingMinutesToSeconds(minutes)), shift);
}

bool EpisodeScheduler::EpisodeDue() const {
    const int64_t now = clock_.Now();
    // "At least 2 s left" is not due, written so that no target time, however far off,
    // overflows.
    return schedule_.engaged && !(schedule_.targetTime > now && schedule_.targetTime - 1 > now);
}

void EpisodeScheduler::CheckTriggerEvent() {
    // A tick that was already on its way when the user disengaged must not start an episode.
    if (!schedule_.engaged) {
        return;
    }
    if (!EpisodeDue()) {
        // While not due, each check refreshes the countdown.
        UpdateCountdownDisplay();
        return;
    }
    // The label uses the count before it is incremented, so the first episode is the primary one.
    trigger_.TriggerEpisode(EpisodeLabel(schedule_.episodeCount, SubsequentEpisodeCount()));
    schedule_.episodeCount += 1;
    if (!CheckEpisodesFinished()) {
        ScheduleNextEpisode(schedule_.episodeCount);
        UpdateCountdownDisplay();
    }
}

bool EpisodeScheduler::CheckEpisodesFinished() {
    if (!schedule_.engaged) {
        return false;
    }
    // With 2 subsequent episodes, the count reaches 3 after the third episode, and 3 > 2 finishes
    // the night: one primary plus two subsequent.
    if (SubsequentEpisodeCount() >= schedule_.episodeCount) {
        return false;
    }
    output_.SetStatusText("Episodes finished, shutting down.", false);
    // The flag keeps SetEngaged from stopping the episode that has just been queued.
    finishing_ = true;
    SetEngaged(false);
    finishing_ = false;
    return true;
}

void EpisodeScheduler::TriggerPlannedEpisode(int64_t dueAt) {
    if (!schedule_.engaged) {
        return;
    }
    // No new target is drawn here; the plan times the next episode, and the target is set so that
    // playback records dueAt.
    schedule_.targetTime = dueAt;
    trigger_.TriggerEpisode(EpisodeLabel(schedule_.episodeCount, SubsequentEpisodeCount()));
    schedule_.episodeCount += 1;
    if (!CheckEpisodesFinished()) {
        UpdateCountdownDisplay();
    }
}

void EpisodeScheduler::UpdateCountdownDisplay() {
    // The plan's source is asked only while engaged and not triggering; if it answers nothing, the
    // timer's countdown is used instead.
    if (countdownSource_ && schedule_.engaged && !schedule_.triggering) {
        if (const auto planned = countdownSource_()) {
            output_.SetStatusText(*planned, false);
            return;
        }
    }
    const auto text = CountdownText(schedule_, clock_.Now(), settings_.Bool(kHideCountdown),
                                    SubsequentEpisodeCount());
    // When CountdownText gives nothing, the status line keeps its last text.
    if (text) {
        output_.SetStatusText(*text, false);
    }
}

void EpisodeScheduler::StartUp() {
    // The draw comes first so that the schedule holds a target even when the night stays
    // disengaged; engaging here draws again.
    RestartSchedule(false);
    SetEngaged(settings_.Bool(kStartEngaged));
}

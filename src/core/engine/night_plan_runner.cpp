/*
 * Runs the sleep-windows night plan for one engaged night. Start reads the plan options from the
 * settings and builds a SleepWindowsNight. The trigger check then calls Check, which steps that
 * night and turns its action into a hook: a reply tone, the wake-back-to-bed alarm or an episode.
 * Replied and PracticeEnded pass on the sleeper's answers and the practice's end. After each step,
 * TellFindings copies newly found times into the plan record and reports them through the
 * planFound hook. Countdown gives the status line's text for the current phase.
 */
#include "core/engine/night_plan_runner.h"

#include <utility>

#include "core/config/settings_table.h"
#include "core/engine/countdown_text.h"
#include "core/util/text_utils.h"
#include "core/util/time_text.h"

namespace {

std::string TimeOf(int64_t time) {
    return DateText(time, false, true);
}

}  // namespace

NightPlanRunner::NightPlanRunner(const Settings& settings, EngineOutput& output, Hooks hooks,
                                 RandomFunction random)
    : settings_(settings), output_(output), hooks_(std::move(hooks)), random_(std::move(random)) {}

// Any value other than kPlanSleepWindows is named "timer", so an unknown plan reads as the timer.
const char* NightPlanRunner::PlanName(long long plan) {
    return plan == kPlanSleepWindows ? "sleep windows" : "timer";
}

// Clears the state of any earlier night before every engage. With a plan other than sleep windows,
// night_ stays empty, and Check, Replied and Countdown then return at once. For example, a
// reply-tone delay of 10 minutes becomes 600 seconds, and 3 subsequent episodes make 4 windows.
void NightPlanRunner::Start(int64_t engagedAt, const NightPlanRecord& plan) {
    night_.reset();
    // Starts as answered, so a reply before any tone has sounded logs no "Reply tone answered."
    // line.
    toneAnswered_ = true;  // no tone yet
    replyTakenAt_ = 0;
    plan_ = plan;
    engagedAt_ = engagedAt;
    if (settings_.Int(kNightPlan) != kPlanSleepWindows) {
        return;
    }
    options_ = SleepWindowsNight::Options{};
    options_.tones.firstToneDelaySeconds = settings_.Int(kReplyToneDelayMinutes) * 60;
    options_.windows.firstWindowMinutes = settings_.Int(kFirstWindowMinutes);
    options_.windows.cycleMinutes = settings_.Int(kSleepCycleMinutes);
    options_.episodes = settings_.Int(kSubsequentEpisodeCount) + 1;
    options_.wakeBackToBed = settings_.Bool(kWakeBackToBed);
    options_.alarmAfterOnsetMinutes = settings_.Int(kWakeBackToBedMinutes);
    night_.emplace(engagedAt, options_, random_);
    output_.AddHistoryLine("Night plan: sleep windows. Soft reply tones start in " +
                           SpanText(options_.tones.firstToneDelaySeconds) +
                           ": answer them with any key while awake.");
    output_.LogOperation("Night plan: sleep windows.");
}

void NightPlanRunner::Check(int64_t now) {
    if (!night_) {
        return;
    }
    // This is a hard cap counted from engaging: for example, 12 hours means 43200 seconds.
    // Emptying night_ makes every later call a no-op until the next Start.
    if (now - engagedAt_ >= kLongestNightHours * 3600) {
        output_.ReportError("The night has lasted " + IntToText(kLongestNightHours) +
                            " hours: no more cues tonight.");
        night_.reset();
        hooks_.nightOver();
        return;
    }
    // The episode's due time is the one drawn before the check that plays it.
    const int64_t due = night_->NextEpisodeDue().value_or(now);
    const SleepWindowsNight::Action action = night_->Check(now);
    // Findings are recorded before the action's hook runs, so the journal learns of an onset or
    // alarm in the same check that acts on it.
    TellFindings();
    switch (action) {
        case SleepWindowsNight::Action::None:
            break;
        case SleepWindowsNight::Action::PlayReplyTone:
            output_.LogOperation("Reply tone.");
            // The tone is marked unanswered so that the first reply to it is logged once; later
            // replies to the same tone log nothing.
            toneAnswered_ = false;
            replyTakenAt_ = 0;
            hooks_.playReplyTone();
            break;
        case SleepWindowsNight::Action::SoundAlarm:
            output_.ReportError("Wake back to bed on " + TimeOf(now) +
                                ": a practice round with the night's cue; do the reality check "
                                "when asked, then sleep again.");
            hooks_.soundAlarm();
            break;
        case SleepWindowsNight::Action::PlayEpisode:
            hooks_.playEpisode(due);
            break;
    }
}

// A reply counts only while sleep onset is being searched for. The false answer tells the caller
// that the plan was not waiting for it.
bool NightPlanRunner::Replied(int64_t now) {
    if (!night_) {
        return false;
    }
    switch (night_->CurrentPhase()) {
        case SleepWindowsNight::Phase::FindingOnset:
        case SleepWindowsNight::Phase::FindingOnsetAgain:
            night_->Replied(now);
            replyTakenAt_ = now;
            if (!toneAnswered_) {
                toneAnswered_ = true;
                output_.LogOperation("Reply tone answered.");
            }
            return true;
        default:
            return false;
    }
}

void NightPlanRunner::PracticeEnded(int64_t at, const std::string& how) {
    // An end that arrives outside the practice phase is ignored, so a second report of the same
    // end does nothing.
    if (!night_ || night_->CurrentPhase() != SleepWindowsNight::Phase::Practice) {
        return;
    }
    // This is kept before the night learns of the end, so that the line in TellFindings can say
    // how the practice ended.
    practiceEnding_ = how;
    replyTakenAt_ = 0;  // the answers before the practice were another search's
    night_->PracticeEnded(at);
    TellFindings();
}

// A zero field means "not found yet". Each time is therefore copied and reported only once, and
// planFound runs only when something new was found.
void NightPlanRunner::TellFindings() {
    bool found = false;
    if (const auto onset = night_->FirstOnset(); onset && plan_.onsetAt == 0) {
        plan_.onsetAt = onset->time;
        plan_.onsetFallback = onset->fallback;
        TellOnset(*onset, engagedAt_, false);
        found = true;
    }
    if (const auto alarm = night_->AlarmTime(); alarm && plan_.alarmAt == 0) {
        plan_.alarmAt = *alarm;
        found = true;
    }
    if (const auto end = night_->PracticeEnd(); end && plan_.practiceEndedAt == 0) {
        plan_.practiceEndedAt = *end;
        output_.ReportError("Practice round ended on " + TimeOf(*end) + " (" + practiceEnding_ +
                            "): soft reply tones find sleep onset again.");
        found = true;
    }
    if (const auto onset = night_->SecondOnset(); onset && plan_.secondOnsetAt == 0) {
        plan_.secondOnsetAt = onset->time;
        plan_.secondOnsetFallback = onset->fallback;
        // The second search starts at the practice's end, so its span is measured from there.
        TellOnset(*onset, plan_.practiceEndedAt, true);
        found = true;
    }
    if (found) {
        hooks_.planFound(plan_);
    }
}

void NightPlanRunner::TellOnset(const SleepWindowsNight::Onset& onset, int64_t searchStart,
                                bool again) {
    const std::string since = again ? "the practice" : "engaging";
    if (onset.fallback) {
        output_.ReportError("No sleep onset found within " +
                            SpanText(options_.tones.searchSeconds) + " of " + since +
                            ": onset taken as " + TimeOf(onset.time) + ", " +
                            SpanText(onset.time - searchStart) + " after " + since + ".");
    } else {
        output_.ReportError("Sleep onset at " + TimeOf(onset.time) +
                            ": the first reply tone not answered.");
    }
    if (again) {
        output_.ReportError("From the end of the practice to sleep onset: " +
                            SpanText(onset.time - searchStart) + ".");
    }
    // Says what comes next: the first cue window if one is due, or otherwise the alarm. For
    // example, an onset at 01:00 with 90 alarm minutes gives 02:30.
    if (const auto due = night_->NextEpisodeDue()) {
        output_.AddHistoryLine("The cues play in the late REM windows, the first about " +
                               TimeOf(*due) + ".");
    } else if (options_.wakeBackToBed) {
        output_.AddHistoryLine("Wake back to bed at " +
                               TimeOf(onset.time + options_.alarmAfterOnsetMinutes * 60) + ".");
    }
}

std::optional<std::string> NightPlanRunner::Countdown(int64_t now, bool hideCountdown) const {
    if (!night_) {
        return std::nullopt;
    }
    PlanCountdown countdown;
    switch (night_->CurrentPhase()) {
        case SleepWindowsNight::Phase::FindingOnset:
        case SleepWindowsNight::Phase::FindingOnsetAgain:
            countdown.next = PlanCountdown::Next::SleepOnset;
            countdown.replyTakenAt = replyTakenAt_;
            break;
        case SleepWindowsNight::Phase::WaitingForAlarm:
            countdown.next = PlanCountdown::Next::Alarm;
            // This is the same alarm time that TellOnset announces: the first onset plus the alarm
            // minutes.
            countdown.at = night_->FirstOnset()->time + options_.alarmAfterOnsetMinutes * 60;
            break;
        case SleepWindowsNight::Phase::Practice:
            countdown.next = PlanCountdown::Next::Practice;
            break;
        case SleepWindowsNight::Phase::Cues:
            countdown.next = PlanCountdown::Next::Window;
            // The window number and the window count let the text show progress, such as "2 of 4".
            countdown.at = night_->NextEpisodeDue().value_or(now);
            countdown.window = night_->NextWindowNumber();
            countdown.windows = options_.episodes;
            break;
        case SleepWindowsNight::Phase::Done:
            return std::nullopt;
    }
    return PlanCountdownText(countdown, now, hideCountdown);
}

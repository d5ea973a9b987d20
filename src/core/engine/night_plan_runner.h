#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/config/settings.h"
#include "core/engine/engine_ports.h"
#include "core/journal/journal_records.h"
#include "core/plan/sleep_windows_night.h"

// Runs the "Sleep windows" night plan for the engine: at each trigger check it steps the plan's
// sequence (reply tones until sleep onset, the optional wake-back-to-bed alarm and practice, the
// episodes in the late REM windows) and has the engine do what is due. What the plan finds is
// told in the history and the log, and handed on for the journal. With the "Timer after
// engaging" plan it stays idle and the scheduler's timer decides alone.
//
// Decided here:
// - A night of this plan ends at the latest kLongestNightHours after the engage, whatever windows
//   are left: a late engage must not cue into the next afternoon.
// - The practice round after the alarm lasts kPracticeMinutes at the most. The engine runs it
//   and tells when it ended (PracticeEnded); until then no tone or cue plays, and the sleeper's
//   replies are the round's, not the plan's.
class NightPlanRunner {
public:
    static constexpr int64_t kLongestNightHours = 12;
    static constexpr int64_t kPracticeMinutes = 10;

    struct Hooks {
        // A reply tone: the night's chime, softly.
        std::function<void()> playReplyTone;
        // The next window's episode is due (its drawn time).
        std::function<void(int64_t dueAt)> playEpisode;
        // The wake-back-to-bed alarm: the practice round starts, and ends with PracticeEnded.
        std::function<void()> soundAlarm;
        // The night has reached its longest length.
        std::function<void()> nightOver;
        // What the plan found, as the journal keeps it.
        std::function<void(const NightPlanRecord& plan)> planFound;
    };
    // A whole number in [low, high], every value equally likely.
    using RandomFunction = std::function<int(int low, int high)>;

    NightPlanRunner(const Settings& settings, EngineOutput& output, Hooks hooks,
                    RandomFunction random);

    // The night is engaged: the plan is read from the options, and with sleep windows the reply
    // tones start after their delay. `plan` is the night's record so far (its condition).
    void Start(int64_t engagedAt, const NightPlanRecord& plan);
    void Stop() { night_.reset(); }
    // The sleep-windows plan runs this night.
    bool Active() const { return night_.has_value(); }
    // When the plan's next episode is due, if one is planned yet.
    std::optional<int64_t> NextEpisodeDue() const {
        return night_ ? night_->NextEpisodeDue() : std::nullopt;
    }
    // The trigger check.
    void Check(int64_t now);
    // The sleeper answered (key, click, tray icon); answers whether the plan was waiting for it.
    // A taken answer shows in the countdown until the next tone, alike on every kind of night.
    bool Replied(int64_t now);
    // The practice round ended at `at` (`how` says how, for the history); the reply tones look
    // for sleep onset again. Nothing happens unless the plan waits for the practice.
    void PracticeEnded(int64_t at, const std::string& how);
    // The status line's countdown while the plan runs; nothing when it is idle.
    std::optional<std::string> Countdown(int64_t now, bool hideCountdown) const;

    // The name of the plan in the journal.
    static const char* PlanName(long long plan);

private:
    // Tells what the plan found since the last check.
    void TellFindings();
    void TellOnset(const SleepWindowsNight::Onset& onset, int64_t searchStart, bool again);

    const Settings& settings_;
    EngineOutput& output_;
    Hooks hooks_;
    RandomFunction random_;
    SleepWindowsNight::Options options_;
    std::optional<SleepWindowsNight> night_;
    int64_t engagedAt_ = 0;
    NightPlanRecord plan_;
    // How the practice round ended, for the history.
    std::string practiceEnding_;
    // The latest reply tone was answered (or none has played): later answers are not logged.
    bool toneAnswered_ = true;
    // The sleeper's latest answer since the last tone, shown in the countdown; 0 for none.
    int64_t replyTakenAt_ = 0;
};

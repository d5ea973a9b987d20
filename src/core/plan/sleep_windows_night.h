#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/plan/reply_tone_onset.h"
#include "core/plan/sleep_windows.h"

// The "Sleep windows" night plan, as a sequence the engine steps through at each trigger check:
// reply tones until sleep onset is found, then (optionally) a wake-back-to-bed alarm with a short
// practice round and a second onset search, then the cue episodes in the late REM windows. The
// object only decides what is due; the engine plays it and reports back. Times are wall-clock
// seconds.
class SleepWindowsNight {
public:
    struct Options {
        ReplyToneOnset::Timing tones;
        SleepWindowTiming windows;
        // The episodes of the night: the primary one and the subsequent ones.
        int64_t episodes = 1;
        bool wakeBackToBed = false;
        int64_t alarmAfterOnsetMinutes = int64_t{6} * 60;  // the setting allows 4.5-6.5 h
        // After the practice, the cues start this long after the new onset, and never before the
        // first window after the night's first onset: an early alarm does not bring the cues into
        // the early night, where lucid dreams are rare.
        int64_t cuesAfterNewOnsetMinutes = 10;
    };
    enum class Phase { FindingOnset, WaitingForAlarm, Practice, FindingOnsetAgain, Cues, Done };
    enum class Action { None, PlayReplyTone, SoundAlarm, PlayEpisode };
    // What the history, log and journal note about the night, in order.
    struct Onset {
        int64_t time = 0;
        bool fallback = false;
    };
    using RandomFunction = std::function<int(int low, int high)>;

    SleepWindowsNight(int64_t engagedAt, const Options& options, RandomFunction random);

    // What is due at `now`; the engine does it at once (the action counts as done at `now`).
    Action Check(int64_t now);
    // The sleeper answered (key, click, tray icon).
    void Replied(int64_t now);
    // The practice round after the alarm has ended (played out or stopped by the user).
    void PracticeEnded(int64_t now);

    Phase CurrentPhase() const { return phase_; }
    // The first onset, and the one found after the practice.
    std::optional<Onset> FirstOnset() const { return firstOnset_; }
    std::optional<Onset> SecondOnset() const { return secondOnset_; }
    std::optional<int64_t> AlarmTime() const { return alarmTime_; }
    std::optional<int64_t> PracticeEnd() const { return practiceEnd_; }
    // Episodes played so far, and when the next one is due (in the cue phase).
    int64_t EpisodesPlayed() const { return episodesPlayed_; }
    std::optional<int64_t> NextEpisodeDue() const;
    // The next window's number, 1 for the first; 0 outside the cue phase.
    int64_t NextWindowNumber() const;

private:
    void StartCues(int64_t anchor, int64_t firstOffsetMinutes);
    Action CheckOnset(int64_t now, ReplyToneOnset& search);

    Options options_;
    RandomFunction random_;
    Phase phase_ = Phase::FindingOnset;
    std::optional<ReplyToneOnset> search_;
    std::optional<Onset> firstOnset_;
    std::optional<Onset> secondOnset_;
    std::optional<int64_t> alarmDue_;
    std::optional<int64_t> alarmTime_;
    std::optional<int64_t> practiceEnd_;
    std::vector<int64_t> episodeTimes_;
    int64_t episodesPlayed_ = 0;
};

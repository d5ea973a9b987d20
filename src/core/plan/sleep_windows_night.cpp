/*
 * Check works as a state machine on phase_. When a phase ends within a call, phase_ moves on and
 * Check calls itself again at the same time, so the next phase can act at once. An onset search
 * lives in search_ only while a phase looks for onset, so Replied feeds it only then.
 * PracticeEnded is the only call other than Check that changes the phase, and only from Practice.
 */
#include "core/plan/sleep_windows_night.h"

#include <algorithm>
#include <utility>

SleepWindowsNight::SleepWindowsNight(int64_t engagedAt, const Options& options,
                                     RandomFunction random)
    : options_(options), random_(std::move(random)) {
    search_.emplace(engagedAt, options_.tones, random_);
}

SleepWindowsNight::Action SleepWindowsNight::CheckOnset(int64_t now, ReplyToneOnset& search) {
    // The tone is requested only if no onset is known after the earlier tone is judged and after
    // this one is recorded as played at now.
    if (const auto due = search.NextToneDue(); due && now >= *due) {
        // A due tone first settles whether the one before it was answered.
        if (search.Check(now)) {
            return Action::None;
        }
        search.TonePlayed(now);
        return search.Check(now) ? Action::None : Action::PlayReplyTone;
    }
    // With no tone due, Check still runs so the fallback time can end the search.
    search.Check(now);
    return Action::None;
}

SleepWindowsNight::Action SleepWindowsNight::Check(int64_t now) {
    switch (phase_) {
        case Phase::FindingOnset: {
            const Action action = CheckOnset(now, *search_);
            // The onset may have been fixed by the call above; dropping search_ then makes later
            // answers go nowhere.
            if (const auto onset = search_->Check(now)) {
                firstOnset_ = Onset{onset->time, onset->fallback};
                search_.reset();
                if (options_.wakeBackToBed) {
                    // Example: with onset t and 360 minutes, the alarm falls due at t + 21600.
                    alarmDue_ = onset->time + options_.alarmAfterOnsetMinutes * 60;
                    phase_ = Phase::WaitingForAlarm;
                } else {
                    StartCues(onset->time, options_.windows.firstWindowMinutes);
                }
                // Recursing at the same now lets the new phase act at once, for example an episode
                // time already passed.
                return Check(now);
            }
            return action;
        }
        case Phase::WaitingForAlarm:
            if (now >= *alarmDue_) {
                alarmTime_ = now;
                phase_ = Phase::Practice;
                return Action::SoundAlarm;
            }
            return Action::None;
        case Phase::Practice:
            // Only PracticeEnded leaves this phase; Check alone never does.
            return Action::None;
        case Phase::FindingOnsetAgain: {
            const Action action = CheckOnset(now, *search_);
            if (const auto onset = search_->Check(now)) {
                secondOnset_ = Onset{onset->time, onset->fallback};
                search_.reset();
                // StartCues draws jittered times from the new onset, and the lines below then
                // replace the first time and space out the later ones.
                StartCues(onset->time, options_.cuesAfterNewOnsetMinutes);
                // After the practice the first cue comes at the set time, not somewhere near it,
                // and not before the first window after the first onset; each later cue at least a
                // cycle after the one before.
                episodeTimes_.front() =
                    std::max(onset->time + options_.cuesAfterNewOnsetMinutes * 60,
                             firstOnset_->time + options_.windows.firstWindowMinutes * 60);
                // In order, so a time pushed later can push the next one too. Example: a drawn
                // time 50 minutes after the one before moves to 90 minutes after it.
                for (size_t i = 1; i < episodeTimes_.size(); ++i) {
                    episodeTimes_[i] =
                        std::max(episodeTimes_[i],
                                 episodeTimes_[i - 1] + options_.windows.cycleMinutes * 60);
                }
                return Check(now);
            }
            return action;
        }
        case Phase::Cues:
            // episodesPlayed_ indexes the next due time. Done is set after the last one, so
            // NextEpisodeDue never reads past the end.
            if (episodesPlayed_ < static_cast<int64_t>(episodeTimes_.size()) &&
                now >= episodeTimes_[static_cast<size_t>(episodesPlayed_)]) {
                ++episodesPlayed_;
                if (episodesPlayed_ >= static_cast<int64_t>(episodeTimes_.size())) {
                    phase_ = Phase::Done;
                }
                // Only one episode is played per call; if several times have passed, each later
                // Check plays the next one.
                return Action::PlayEpisode;
            }
            return Action::None;
        case Phase::Done:
            return Action::None;
    }
    return Action::None;
}

void SleepWindowsNight::Replied(int64_t now) {
    // Answers given while no search runs, such as during the practice or the cues, are dropped.
    if (search_) {
        search_->Replied(now);
    }
}

void SleepWindowsNight::PracticeEnded(int64_t now) {
    if (phase_ != Phase::Practice) {
        return;
    }
    practiceEnd_ = now;
    // The second search starts at once: the sleeper is awake and answers the first tones.
    ReplyToneOnset::Timing again = options_.tones;
    // Example: with the default gaps, the second search's first tone comes 120 s after the
    // practice instead of after 10 minutes.
    again.firstToneDelaySeconds = again.minGapSeconds;
    search_.emplace(now, again, random_);
    phase_ = Phase::FindingOnsetAgain;
}

void SleepWindowsNight::StartCues(int64_t anchor, int64_t firstOffsetMinutes) {
    SleepWindowTiming timing = options_.windows;
    timing.firstWindowMinutes = firstOffsetMinutes;
    episodeTimes_.clear();
    // At least one episode is drawn even when the option is 0 or less, so episodeTimes_ is never
    // empty, which front() above relies on.
    for (int64_t i = 0; i < std::max<int64_t>(options_.episodes, 1); ++i) {
        episodeTimes_.push_back(DrawSleepWindow(anchor, i, timing, random_));
    }
    phase_ = Phase::Cues;
}

std::optional<int64_t> SleepWindowsNight::NextEpisodeDue() const {
    if (phase_ != Phase::Cues) {
        return std::nullopt;
    }
    return episodeTimes_[static_cast<size_t>(episodesPlayed_)];
}

int64_t SleepWindowsNight::NextWindowNumber() const {
    // Example: with 2 episodes played, the next window is number 3.
    return phase_ == Phase::Cues ? episodesPlayed_ + 1 : 0;
}

/*
 * The search is a chain of tones. Each tone played becomes lastTone_, and once the next tone falls
 * due, Decide judges it answered or missed, keeping the first of a run of misses in firstMissed_.
 * A second miss in a row fixes onset_; from then on every method returns at once and Check returns
 * the same onset.
 */
#include "core/plan/reply_tone_onset.h"

#include <algorithm>
#include <utility>

ReplyToneOnset::ReplyToneOnset(int64_t start, const Timing& timing, RandomFunction random)
    : start_(start),
      timing_(timing),
      random_(std::move(random)),
      nextToneDue_(start + timing.firstToneDelaySeconds) {}

std::optional<int64_t> ReplyToneOnset::NextToneDue() const {
    if (onset_) {
        return std::nullopt;
    }
    return nextToneDue_;
}

void ReplyToneOnset::TonePlayed(int64_t now) {
    if (onset_) {
        return;
    }
    // The tone before this one is decided now: its answer had until this tone was due.
    Decide(now);
    if (onset_) {
        return;
    }
    lastTone_ = now;
    lastToneAnswered_ = false;
    nextToneDue_ = now + random_(timing_.minGapSeconds, timing_.maxGapSeconds);
}

void ReplyToneOnset::Replied(int64_t now) {
    if (onset_) {
        return;
    }
    // value_or(now) seeds the first answer, and max keeps a late-reported earlier answer from
    // moving it back.
    lastReply_ = std::max(lastReply_.value_or(now), now);
    // An answer before any tone, or older than the latest tone, only bounds the onset and judges
    // no tone.
    if (!lastTone_ || now < *lastTone_) {
        return;
    }
    lastToneAnswered_ = true;
    firstMissed_.reset();
}

std::optional<ReplyToneOnset::Onset> ReplyToneOnset::Check(int64_t now) {
    if (!onset_ && now >= nextToneDue_) {
        Decide(now);
    }
    if (!onset_ && now >= start_ + timing_.searchSeconds) {
        onset_ =
            Onset{std::max(start_ + timing_.fallbackOnsetSeconds, lastReply_.value_or(0)), true};
    }
    return onset_;
}

void ReplyToneOnset::Decide(int64_t now) {
    if (!lastTone_ || now < nextToneDue_) {
        return;
    }
    if (lastToneAnswered_) {
        firstMissed_.reset();
        return;
    }
    // Example: tones at t1 and t2 both unanswered put onset at t1, or at the latest answer if that
    // is later.
    if (firstMissed_ && *firstMissed_ != *lastTone_) {
        onset_ = Onset{std::max(*firstMissed_, lastReply_.value_or(0)), false};
        return;
    }
    firstMissed_ = *lastTone_;
}

#include "core/engine/room_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// How long after the window a microphone that went quiet is waited for, at the trigger checks.
constexpr int64_t kQuietMs = 2000;

double Floored(double db) {
    return std::isnan(db) ? kSilenceDb : std::max(db, kSilenceDb);
}

std::string DbText(double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", db);
    return text;
}

}  // namespace

const char* RoomVerdictText(RoomVerdict verdict) {
    switch (verdict) {
        case RoomVerdict::Heard:
            return "heard in the room";
        case RoomVerdict::NotHeard:
            return "not heard in the room";
        case RoomVerdict::NoMicrophone:
            break;
    }
    return "no microphone";
}

RoomJudgement JudgeRoomLevels(const std::vector<RoomLevel>& levels, int64_t cueStartMs,
                              int64_t fadeInMs) {
    const int64_t windowEndMs = CueWindowEndMs(cueStartMs, fadeInMs);
    double power = 0;
    int before = 0;
    std::optional<double> loudest;
    bool allSilent = true;
    std::optional<int64_t> earliest;
    for (const RoomLevel& level : levels) {
        const double db = Floored(level.db);
        earliest = std::min(earliest.value_or(level.atMs), level.atMs);
        if (level.atMs > cueStartMs - kBaselineMs && level.atMs <= cueStartMs) {
            power += std::pow(10.0, db / 10.0);
            ++before;
        } else if (level.atMs > cueStartMs && level.atMs <= windowEndMs) {
            loudest = std::max(loudest.value_or(kSilenceDb), db);
        } else {
            continue;
        }
        allSilent = allSilent && db <= kSilenceDb;
    }
    RoomJudgement judgement;
    if (!earliest) {
        judgement.why = "the microphone gave no level";
        return judgement;
    }
    if (before == 0) {
        // Readings that begin after the cue: the microphone opened too late, not a silent one.
        judgement.why = *earliest > cueStartMs ? "the microphone was not open in time for the cue"
                                               : "the microphone gave no level before the cue";
        return judgement;
    }
    if (!loudest) {
        judgement.why = "the microphone gave no level during the cue";
        return judgement;
    }
    if (allSilent) {
        // Every real microphone hears at least its own noise: nothing at all, throughout, is an
        // input that is missing (GStreamer then reads a silent stand-in) or muted, not a room.
        judgement.why = "the microphone gives only silence: none is connected, or it is muted";
        return judgement;
    }
    judgement.before = Floored(10.0 * std::log10(power / before));
    judgement.during = *loudest;
    // Levels are measurements: a rise of 6 dB give or take the rounding of the mean is 6 dB.
    constexpr double kRounding = 1e-9;
    judgement.verdict = judgement.during - judgement.before >= kHeardRiseDb - kRounding
                            ? RoomVerdict::Heard
                            : RoomVerdict::NotHeard;
    return judgement;
}

RoomCheck::RoomCheck(RoomListener* listener, Hooks hooks)
    : listener_(listener), hooks_(std::move(hooks)) {}

void RoomCheck::EpisodeDueSoon() {
    if (hooks_.enabled()) {
        dueSoon_ = true;
        Listen();
    }
}

void RoomCheck::Listen() {
    if (listener_ == nullptr || listener_->Listening()) {
        return;
    }
    failure_.clear();
    levels_.clear();
    heardFromMs_.reset();
    listener_->Start([this](const RoomLevel& level) { OnLevel(level); },
                     [this](const std::string& why) { OnFailure(why); });
}

bool RoomCheck::CueQueued(EpisodeRecord episode, int leadInMs, int fadeInMs, bool toJournal) {
    dueSoon_ = false;
    testCue_ = nullptr;  // a night's cue came first: the test it waited for is this one
    if (!hooks_.enabled()) {
        return false;
    }
    if (pending_) {
        Judge();  // an episode never comes that soon after another; if it does, it is not lost
    }
    // Without a warning (a trigger check skipped by a suspended computer), the microphone opens
    // now, too late for the second before: the cue is then "no microphone".
    Listen();
    pending_ = std::move(episode);
    pendingToJournal_ = toJournal;
    cueStartMs_ = (listener_ != nullptr ? listener_->NowMs() : 0) + std::max(leadInMs, 0);
    fadeInMs_ = fadeInMs;
    if (listener_ == nullptr || !listener_->Listening()) {
        Judge();
    }
    return true;
}

void RoomCheck::BeforeTestCue(std::function<void()> play) {
    if (testCue_) {
        return;  // one is waiting for the microphone already
    }
    testCue_ = std::move(play);
    if (!hooks_.enabled() || pending_) {
        // Off, or the microphone is judging a night's cue: the test plays now (and that cue is
        // judged on what came, as when two episodes meet).
        PlayTestCue();
        return;
    }
    Listen();
    if (listener_ == nullptr || !listener_->Listening()) {
        PlayTestCue();  // judged "no microphone", with the reason
    } else if (heardFromMs_ && !levels_.empty() &&
               levels_.back().atMs - *heardFromMs_ >= kBaselineMs) {
        PlayTestCue();  // open already, for a night's episode due soon
    }
}

void RoomCheck::CancelTestCue() {
    if (testCue_) {
        testCue_ = nullptr;
        StopWhenIdle();
    }
}

void RoomCheck::PlayTestCue() {
    if (!testCue_) {
        return;  // played already (a microphone that failed as it opened)
    }
    const std::function<void()> play = std::move(testCue_);
    testCue_ = nullptr;
    play();
    StopWhenIdle();  // nothing sounded, or the option is off: nothing to listen for
}

void RoomCheck::StopWhenIdle() {
    if (!pending_ && !dueSoon_ && !testCue_ && listener_ != nullptr) {
        listener_->Stop();
    }
}

void RoomCheck::Check() {
    if (pending_ && (listener_ == nullptr || !listener_->Listening() ||
                     listener_->NowMs() > CueWindowEndMs(cueStartMs_, fadeInMs_) + kQuietMs)) {
        Judge();
    }
}

void RoomCheck::NightEngaged() {
    if (pending_) {
        Judge();
    }
    toldNoMicrophone_ = false;
}

void RoomCheck::Finish() {
    testCue_ = nullptr;
    if (pending_) {
        Judge();
    }
    if (listener_ != nullptr) {
        listener_->Stop();
    }
}

void RoomCheck::OnLevel(const RoomLevel& level) {
    levels_.push_back(level);
    if (!heardFromMs_) {
        heardFromMs_ = level.atMs;
    }
    if (pending_) {
        if (level.atMs > CueWindowEndMs(cueStartMs_, fadeInMs_)) {
            Judge();
        }
        return;
    }
    // Waiting for the cue: only the last second is needed.
    const int64_t keepFrom = level.atMs - kBaselineMs;
    levels_.erase(std::remove_if(levels_.begin(), levels_.end(),
                                 [&](const RoomLevel& l) { return l.atMs <= keepFrom; }),
                  levels_.end());
    if (testCue_ && level.atMs - *heardFromMs_ >= kBaselineMs) {
        PlayTestCue();
    }
}

void RoomCheck::OnFailure(const std::string& why) {
    failure_ = why;
    if (pending_) {
        Judge();
    } else if (testCue_) {
        PlayTestCue();
    }
}

void RoomCheck::Judge() {
    EpisodeRecord episode = std::move(*pending_);
    pending_.reset();
    const bool toJournal = pendingToJournal_;
    if (listener_ != nullptr) {
        listener_->Stop();
    }
    const RoomJudgement judgement = JudgeRoomLevels(levels_, cueStartMs_, fadeInMs_);
    levels_.clear();
    episode.roomCheck = RoomVerdictText(judgement.verdict);
    episode.roomLevelBefore = judgement.before;
    episode.roomLevelDuring = judgement.during;
    const std::string head = "Room check, " + episode.label + ": " + episode.roomCheck;
    const std::string levels = " (the room at " + DbText(judgement.before) + " before the cue, " +
                               DbText(judgement.during) + " during it)";
    switch (judgement.verdict) {
        case RoomVerdict::Heard:
            hooks_.log(head + levels + ".");
            break;
        case RoomVerdict::NotHeard:
            hooks_.report(head + levels + ": check the speaker, its volume and the sound output.");
            hooks_.alarm("The cue was " + episode.roomCheck + ".");
            break;
        case RoomVerdict::NoMicrophone: {
            std::string why = failure_.empty() ? judgement.why : failure_;
            if (listener_ == nullptr) {
                why = "the microphone cannot be opened";
            }
            const std::string text = head + " (" + why + ").";
            if (toldNoMicrophone_) {
                hooks_.log(text);
            } else {
                toldNoMicrophone_ = true;
                hooks_.report(text);
            }
            break;
        }
    }
    if (toJournal) {
        hooks_.record(std::move(episode));
    }
}

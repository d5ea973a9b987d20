#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal_records.h"
#include "core/sound/room_listener.h"

// Did the cue sound in the room? With the option on, the microphone listens around each cue,
// and the episode is marked "heard in the room" when the room's level rises by at least
// kHeardRiseDb over the second before the cue within its window, otherwise "not heard in the
// room" (a muted, unplugged or wrong output). The window is the cue's fade-in and kCueWindowMs
// after it: a cue that rises from silence is quiet at first. Nothing of the sound is kept: only
// the level before and the loudest level during the window.
//
// Decided here:
// - The microphone opens at the trigger check before the episode's (at most one check, 5 s,
//   early), so the second before the cue is there to compare with; it closes once the cue's
//   window has been measured. Opening it never waits: a microphone that is not ready
//   in time gives no level before the cue, and the cue plays all the same.
// - The cue starts when its first sound starts: the moment it is queued plus the silent lead-in.
// - The level before is the mean power over the second before the cue; the level during is the
//   loudest reading within the window. Digital silence reads as kSilenceDb.
// - A rise of exactly 6 dB counts as heard. A rise after the window does not: a cue heard that
//   late is something else in the room.
// - No reading before the cue, or none within the window (no microphone, one that failed or one
//   opened too late), is "no microphone": nothing can be said about the room. So is digital
//   silence throughout, before the cue and within its window: a real microphone always hears some
//   noise, and with no input GStreamer reads a silent stand-in. It is told in the history once a
//   night and in the log each time, with the reason, and raises no alarm.
// - The episode goes to the journal once judged: a few hundred milliseconds after it fired, or,
//   when the microphone went quiet, at the next trigger check (the next engage once the night
//   has ended) or at the program's end.
// - A test episode (Simulate/test episode) is listened for as a night's episode is, its verdict
//   told the same way, but it is no night's episode: nothing goes to the journal. No check comes
//   before it, so the microphone opens when it is asked for and the episode plays once the room
//   has been heard for a second (at once when the microphone fails). While one waits, asking for
//   another does nothing; a night's cue, stopping the sounds or the program's end drops it.
enum class RoomVerdict { Heard, NotHeard, NoMicrophone };

inline constexpr double kHeardRiseDb = 6.0;
inline constexpr int64_t kBaselineMs = 1000;
inline constexpr int64_t kCueWindowMs = 500;
inline constexpr double kSilenceDb = -100.0;

// The end of the cue's listening window: its fade-in, then kCueWindowMs.
inline int64_t CueWindowEndMs(int64_t cueStartMs, int64_t fadeInMs) {
    return cueStartMs + (fadeInMs > 0 ? fadeInMs : 0) + kCueWindowMs;
}

struct RoomJudgement {
    RoomVerdict verdict = RoomVerdict::NoMicrophone;
    double before = kSilenceDb;
    double during = kSilenceDb;
    // Why there is no verdict (NoMicrophone): the history's words.
    std::string why{};
};

// "heard in the room", "not heard in the room", "no microphone": the journal's words.
const char* RoomVerdictText(RoomVerdict verdict);

// Judges the readings (any order) around a cue that started at `cueStartMs` on their clock and
// fades in over `fadeInMs`: the second before is (start - 1 s, start], the window (start, start +
// fade-in + 500 ms].
RoomJudgement JudgeRoomLevels(const std::vector<RoomLevel>& levels, int64_t cueStartMs,
                              int64_t fadeInMs = 0);

// The room check of the night's episodes, on the engine's thread.
class RoomCheck {
public:
    struct Hooks {
        // The option "Listen for the cue with the microphone".
        std::function<bool()> enabled;
        // The judged episode, for the journal.
        std::function<void(EpisodeRecord episode)> record;
        // History and log; the log only; the balloon.
        std::function<void(const std::string& text)> report;
        std::function<void(const std::string& text)> log;
        std::function<void(const std::string& text)> alarm;
    };

    // `listener` may be null: the option then judges every cue "no microphone".
    RoomCheck(RoomListener* listener, Hooks hooks);

    // An episode fires at the next trigger check: the microphone opens, with the option on.
    void EpisodeDueSoon();
    // The episode's sounds are queued, the first to start after `leadInMs` and to rise over
    // `fadeInMs`. Answers false when the cue is not listened for (the option is off): the caller
    // records the episode itself. A test episode's verdict is told but not recorded (`toJournal`
    // false).
    bool CueQueued(EpisodeRecord episode, int leadInMs, int fadeInMs, bool toJournal = true);
    // A test episode is asked for: `play` queues it, now with the option off, else once the
    // microphone has heard the room for a second (or has failed).
    void BeforeTestCue(std::function<void()> play);
    // The sounds were stopped: a test episode still waiting for the microphone does not come.
    void CancelTestCue();
    // The trigger check: a cue the microphone went quiet on is judged with what came.
    void Check();
    // A new night: a cue of the night before still waiting (its microphone went quiet after the
    // night ended) is judged, and "no microphone" may be told in the history again.
    void NightEngaged();
    // The program ends: a cue still listened for is judged now, the microphone closes.
    void Finish();

private:
    void OnLevel(const RoomLevel& level);
    void OnFailure(const std::string& why);
    void Listen();
    void Judge();
    void PlayTestCue();
    // The microphone is wanted for nothing: no cue listened for, none due, none waiting.
    void StopWhenIdle();

    RoomListener* listener_;
    Hooks hooks_;
    std::vector<RoomLevel> levels_;
    std::optional<EpisodeRecord> pending_;
    bool pendingToJournal_ = true;
    int64_t cueStartMs_ = 0;
    int64_t fadeInMs_ = 0;
    // The first reading since the microphone opened; a test episode waiting for it.
    std::optional<int64_t> heardFromMs_;
    std::function<void()> testCue_;
    bool dueSoon_ = false;  // opened for a night's episode about to fire
    std::string failure_;
    bool toldNoMicrophone_ = false;
};

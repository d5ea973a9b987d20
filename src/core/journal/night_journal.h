#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/journal/journal_records.h"
#include "core/journal/journal_store.h"
#include "core/journal/trained_cue_check.h"

// Records the night in the journal as the engine lives it: the engage, each episode, "I'm awake"
// and the disengage; and the pre-sleep trainings that end before it. The journal must never stop
// the night: a failing call is reported once (the first failure after a success) and swallowed.
// What could not be written is kept, in the order it happened, and written by the next call that
// succeeds or by WriteUnwritten (which the engine calls at each trigger check and at its end): a
// night is lost only when the journal stays unusable until the program ends.
//
// Given a way to post tasks back to its thread, the recorder writes on a thread of its own, so
// the thread that records (the window's) never waits on the file: not on its lock, not on its
// disk. Failures are then told through a posted task, on the recording thread.
//
// Decided here:
// - A night is "trained" when a training session with at least one confirmed round ended within
//   kTrainedWithin before the engage: long enough for a session before going to bed, short
//   enough that yesterday afternoon's does not count. Given the night's cue, it must also be the
//   last training's (trained_cue_check.h); when it is not, the warning is told once, as the night
//   is first written (the files are read there, so never on the recording thread).
// - "I'm awake" while no night is engaged is not recorded on a night that the user ended
//   (disengage, "I'm awake", quitting). It marks the night that ended last in this run only when
//   that night ended with its last episode (the episode fired at most kEpisodeEndsNightWithin
//   before the disengage) and within kImAwakeAfterEnd: the last episode disengages the night as
//   it starts, and the sleeper it wakes says so a little later.
class NightJournal {
public:
    static constexpr int64_t kTrainedWithin = int64_t{3} * 3600;
    static constexpr int64_t kImAwakeAfterEnd = 3600;
    static constexpr int64_t kEpisodeEndsNightWithin = 5;

    // Where a failure is told: the event history and the operations log.
    using Report = std::function<void(const std::string& text)>;

    // Runs a task later on the thread that made the recorder (through its event loop).
    using Post = std::function<void(std::function<void()> task)>;

    // Writes on the calling thread. `store` may be null: nothing is recorded then.
    NightJournal(JournalStore* store, Report report);
    // Writes on a thread of its own, which alone uses `store`; reports through `post`.
    NightJournal(JournalStore* store, Report report, Post post);
    // Waits for the writer thread to do what it was asked.
    ~NightJournal();
    NightJournal(const NightJournal&) = delete;
    NightJournal& operator=(const NightJournal&) = delete;

    // Names the journal's file, opened at the first write; when it cannot be, says so and tries
    // again at each later call.
    void Open(const std::string& path);
    // `plan`: the night's plan so far (its name and fair-night condition). `cue`: the sounds the
    // night's episodes draw from; without it the cue is not compared.
    void NightEngaged(int64_t at, const NightSettings& settings,
                      const NightPlanRecord& plan = NightPlanRecord{},
                      std::optional<CueSounds> cue = std::nullopt);
    // What the engaged night's plan has found so far (onset, wake back to bed).
    void NightPlanChanged(const NightPlanRecord& plan);
    // Reads the nights engaged at or after `from` and before `to` (after what is recorded before
    // this call is written) and hands them to `done` on the recording thread; a journal that
    // cannot be read hands none.
    void ReadNights(int64_t from, int64_t to,
                    std::function<void(std::vector<JournalNight> nights)> done);
    // Where the warning that tonight's cue is not the trained one is told (on the recording
    // thread); unset, it goes where failures go.
    void SetCueWarning(Report warning) {
        cueWarning_ = std::make_shared<Report>(std::move(warning));
    }
    // Idempotent: the user's disengage, the last episode, "I'm awake" and the program's end may
    // each come.
    void NightDisengaged(int64_t at);
    // The engaged night's episode; its night id is filled in here. An episode that fired before
    // the last night ended goes to that night (the room check records it after listening);
    // any other outside a night is ignored.
    void EpisodePlayed(EpisodeRecord episode);
    void ImAwake(int64_t at);
    // A pre-sleep training that has ended. Kept as the night's events are until it is written,
    // and written before anything recorded after it, so a night engaged later sees it.
    void TrainingEnded(const TrainingRecord& training);

    // Tries again to write what could not be written; does nothing when all is written.
    void WriteUnwritten();
    // Whether something is not yet written (or, with a writer thread, not yet tried).
    bool HasUnwritten() const { return unwrittenCount_ > 0 || queued_ > 0; }

    // The engaged night's id in the journal; 0 when none is engaged or it is not stored yet.
    int64_t CurrentNightId() const { return currentNightId_; }

private:
    // What happened to a night after its engage, to be written in this order.
    struct Step {
        enum class Kind { Episode, Disengaged, ImAwake, Plan } kind;
        EpisodeRecord episode;
        NightPlanRecord plan;
        int64_t at = 0;
    };
    // A night with something not yet in the journal: the night itself (id 0), or steps.
    struct Unwritten {
        int64_t key = 0;  // this run's number for the night
        NightRecord night;
        bool trainingRead = false;  // night.trained is known
        std::optional<CueSounds> cue;
        std::deque<Step> steps;
    };

    // Runs `task` on the writer thread, or here when there is none.
    void Do(std::function<void()> task);
    void WriterLoop();
    void Tell(const std::string& text);
    void Tell(const std::shared_ptr<Report>& to, const std::string& text);
    void OpenNow(const std::string& path);
    void NightEngagedNow(int64_t at, const NightSettings& settings, const NightPlanRecord& plan,
                         std::optional<CueSounds> cue);
    void NightDisengagedNow(int64_t at);
    void EpisodePlayedNow(EpisodeRecord episode);
    void ImAwakeNow(int64_t at);
    // Writes what is unwritten, if anything; then makes the state others read current.
    void WriteIfDue();
    void Published();

    // The night's entry among the unwritten, added when there is none.
    Unwritten& Entry(int64_t key);
    void Add(int64_t key, Step step);
    // Writes what it can, in order; stops at the first failure. Runs after each recorded event.
    void Write();
    // The id of the night numbered `key` once stored; 0 before.
    int64_t IdOf(int64_t key) const;

    // Runs one journal call; answers whether it succeeded. Only the first failure after a success
    // is reported.
    template <typename Call>
    bool Try(Call&& call, const char* what);
    bool EnsureOpen();
    // Whether the night engaged at `at` counts as trained, telling the cue warning when due.
    bool TrainedBefore(int64_t at, const std::optional<CueSounds>& cue);

    JournalStore* store_;
    // Shared with posted reports, which do nothing once the recorder is gone.
    std::shared_ptr<Report> report_;
    std::shared_ptr<Report> cueWarning_;
    Post post_;  // empty: no writer thread

    // What the writer thread is asked to do, in order.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::atomic<int> queued_{0};
    std::thread writer_;

    // Read on any thread; written by the one that writes.
    std::atomic<int64_t> currentNightId_{0};
    std::atomic<size_t> unwrittenCount_{0};

    // Used only by the thread that writes.
    std::string path_;
    bool open_ = false;
    bool failing_ = false;
    std::deque<Unwritten> unwritten_;                // oldest first
    std::deque<TrainingRecord> unwrittenTrainings_;  // oldest first, written before the nights
    int64_t lastKey_ = 0;
    int64_t engagedKey_ = 0;                // 0 when no night is engaged
    int64_t engagedId_ = 0;                 // its id once stored
    int64_t lastEpisodeAt_ = 0;             // the engaged night's latest episode
    int64_t lastNightKey_ = 0;              // the night that ended last in this run
    bool lastNightEndedByEpisode_ = false;  // its last episode ended it, not the user
    int64_t lastNightId_ = 0;
    int64_t lastNightEnd_ = 0;
};

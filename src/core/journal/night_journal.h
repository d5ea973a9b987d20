#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/journal/journal_records.h"
#include "core/journal/journal_store.h"

// Records the night in the journal as the engine lives it: the engage, each episode, "I'm awake"
// and the disengage. The journal must never stop the night: a failing call is reported once (the
// first failure after a success) and swallowed. What could not be written is kept, in the order
// it happened, and written by the next call that succeeds or by WriteUnwritten (which the engine
// calls at each trigger check and at its end): a night is lost only when the journal stays
// unusable until the program ends.
//
// Decided here:
// - A night is "trained" when a training session with at least one confirmed round ended within
//   kTrainedWithin before the engage: long enough for a session before going to bed, short
//   enough that yesterday afternoon's does not count.
// - "I'm awake" while no night is engaged marks the night that ended last in this run if it ended
//   within kImAwakeAfterEnd: the last episode disengages the night as it starts, and the sleeper
//   it wakes says so a little later.
class NightJournal {
public:
    static constexpr int64_t kTrainedWithin = int64_t{3} * 3600;
    static constexpr int64_t kImAwakeAfterEnd = 3600;

    // Where a failure is told: the event history and the operations log.
    using Report = std::function<void(const std::string& text)>;

    // `store` may be null: nothing is recorded then.
    NightJournal(JournalStore* store, Report report) : store_(store), report_(std::move(report)) {}
    NightJournal(const NightJournal&) = delete;
    NightJournal& operator=(const NightJournal&) = delete;

    // Opens the journal; when it cannot, says so and tries again at each later call.
    void Open(const std::string& path);
    void NightEngaged(int64_t at, const NightSettings& settings);
    // Idempotent: the user's disengage, the last episode, "I'm awake" and the program's end may
    // each come.
    void NightDisengaged(int64_t at);
    // The engaged night's episode; its night id is filled in here. Ignored outside a night.
    void EpisodePlayed(EpisodeRecord episode);
    void ImAwake(int64_t at);

    // Tries again to write what could not be written; does nothing when all is written.
    void WriteUnwritten();
    bool HasUnwritten() const { return !unwritten_.empty(); }

    // The engaged night's id in the journal; 0 when none is engaged or it is not stored yet.
    int64_t CurrentNightId() const;

private:
    // What happened to a night after its engage, to be written in this order.
    struct Step {
        enum class Kind { Episode, Disengaged, ImAwake } kind;
        EpisodeRecord episode;
        int64_t at = 0;
    };
    // A night with something not yet in the journal: the night itself (id 0), or steps.
    struct Unwritten {
        int64_t key = 0;  // this run's number for the night
        NightRecord night;
        std::deque<Step> steps;
    };

    // The night's entry among the unwritten, added when there is none.
    Unwritten& Entry(int64_t key);
    void Add(int64_t key, Step step);
    // Writes what it can, in order; stops at the first failure.
    void Write();
    // The id of the night numbered `key` once stored; 0 before.
    int64_t IdOf(int64_t key) const;

    // Runs one journal call; answers whether it succeeded. Only the first failure after a success
    // is reported.
    template <typename Call>
    bool Try(Call&& call, const char* what);
    bool EnsureOpen();
    bool TrainedBefore(int64_t at);

    JournalStore* store_;
    Report report_;
    std::string path_;
    bool open_ = false;
    bool failing_ = false;
    std::deque<Unwritten> unwritten_;  // oldest first
    int64_t lastKey_ = 0;
    int64_t engagedKey_ = 0;    // 0 when no night is engaged
    int64_t engagedId_ = 0;     // its id once stored
    int64_t lastNightKey_ = 0;  // the night that ended last in this run
    int64_t lastNightId_ = 0;
    int64_t lastNightEnd_ = 0;
};

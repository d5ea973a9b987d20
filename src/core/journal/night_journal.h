#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/journal/journal_records.h"
#include "core/journal/journal_store.h"

// Records the night in the journal as the engine lives it: the engage, each episode, "I'm awake"
// and the disengage. The journal must never stop the night: a failing call is reported once (the
// first failure after a success) and swallowed; later calls keep trying, so a journal that comes
// back (a disk with room again, a lock let go) records the rest of the night. A night whose
// engage could not be stored is stored at its next call that succeeds; an episode or a mark
// that failed is lost.
//
// Decided here:
// - A night is "trained" when a training session with at least one confirmed round ended within
//   kTrainedWithin before the engage: long enough for a session before going to bed, short
//   enough that yesterday afternoon's does not count.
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

    // `store` may be null: nothing is recorded then.
    NightJournal(JournalStore* store, Report report) : store_(store), report_(std::move(report)) {}

    // Opens the journal; when it cannot, says so and tries again at each later call.
    void Open(const std::string& path);
    void NightEngaged(int64_t at, const NightSettings& settings);
    // Idempotent: the user's disengage, the last episode, "I'm awake" and the program's end may
    // each come.
    void NightDisengaged(int64_t at);
    // The engaged night's episode; its night id is filled in here. Ignored outside a night.
    void EpisodePlayed(EpisodeRecord episode);
    void ImAwake(int64_t at);

    // The engaged night's id in the journal; 0 when none is engaged or it is not stored yet.
    int64_t CurrentNightId() const { return night_ ? night_->id : 0; }

private:
    // Runs one journal call; answers whether it succeeded. Only the first failure after a success
    // is reported.
    template <typename Call>
    bool Try(Call&& call, const char* what);
    bool EnsureOpen();
    // Stores the engaged night when its engage could not.
    bool EnsureNightStored();
    bool TrainedBefore(int64_t at);

    JournalStore* store_;
    Report report_;
    std::string path_;
    bool open_ = false;
    bool failing_ = false;
    std::optional<NightRecord> night_;  // engaged; id 0 until stored
    int64_t lastEpisodeAt_ = 0;         // the engaged night's latest episode
    int64_t lastNightId_ = 0;           // the night that ended last in this run, when its last
                                        // episode ended it; else 0
    int64_t lastNightEnd_ = 0;
};

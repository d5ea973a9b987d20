#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "core/journal/journal_store.h"

// The SQLite journal from the journal module (journal_module.h), loaded for each call and unloaded
// after it. The journal is written a few times a night and read when a journal window opens, so
// the program that waits all night holds none of SQLite in between (about 1.2 MB); loading it and
// opening the file again costs each call a millisecond or two. Each call is one transaction either
// way, so nothing else changes: a call does all it says or throws JournalError.
//
// Open() loads the module and opens the file once, so that a journal that cannot be opened (or a
// module that cannot be loaded) fails there, with a JournalError that says why; a later Open()
// tries again. Its calls may come from several threads at once (the progress window reads on a
// thread of its own while the window's thread writes a report): each loads the module and opens a
// connection of its own, and reads only what Open() set. Open() itself runs while no call does.
//
// The first Open() of a journal in a run reads the whole file first (CheckJournalFile: 13 ms for
// ten years of nights, 5 MB, from the page cache), once for all the program's connections, one at
// a time. A damaged file is kept aside, its bytes as they were, as Journal.sqlite.damaged-<date>
// (or -<date>-2, ...: never over an earlier one), and the journal starts anew. Each connection's
// next Open() says so once, naming the kept file, with a JournalError (the night's tells it as a
// journal that cannot be opened), and the one after opens the new journal: no row is lost without
// a word. A damaged file that cannot be moved aside fails each Open() with the reason, and is used
// by none.
class ModuleJournalStore : public JournalStore {
public:
    // `programFolder` answers the folder of the module, ending with "/"; asked at each load.
    ModuleJournalStore(std::function<std::string()> programFolder,
                       std::chrono::milliseconds busyTimeout);

    void Open(const std::string& path) override;

    int64_t AddNight(const NightRecord& night) override;
    void UpdateNightPlan(int64_t nightId, const NightPlanRecord& plan) override;
    void EndNight(int64_t nightId, int64_t disengagedAt) override;
    void MarkImAwake(int64_t nightId, int64_t at) override;
    int64_t AddEpisode(const EpisodeRecord& episode) override;
    int64_t AddTraining(const TrainingRecord& training) override;
    void SaveReport(const MorningReport& report) override;
    std::vector<JournalNight> Nights(int64_t from, int64_t to) const override;
    std::vector<TrainingRecord> Trainings(int64_t from, int64_t to) const override;

private:
    // Loads the module, opens the journal, runs the call on it and unloads the module again.
    template <typename Call>
    auto With(Call&& call) const;
    // What the run's check of the journal found: empty when it is sound (or could not be read now),
    // else what this connection tells once.
    std::string CheckOnce() const;

    std::function<std::string()> programFolder_;
    std::chrono::milliseconds busyTimeout_;
    std::string path_;
    bool open_ = false;
    std::string toldDamage_;  // what this connection last told about a damaged journal
};

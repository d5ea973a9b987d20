#pragma once

#include <string>
#include <vector>

#include "core/journal/journal_store.h"

// The journal as the rest of the program reaches it: every call goes to the store once it has
// opened, and until then throws JournalError "The journal is not open: <why>", so the windows
// meet one kind of failure whether the journal is missing, unreadable, locked or full.
class GuardedJournal : public JournalStore {
public:
    // `store` may be null: the program then keeps no journal.
    explicit GuardedJournal(JournalStore* store)
        : store_(store),
          why_(store != nullptr ? "it has not been opened" : "this program runs without one") {}

    // Forwards to the store; a failure is kept as the reason later calls give, and rethrown.
    void Open(const std::string& path) override;
    bool IsOpen() const { return open_; }

    int64_t AddNight(const NightRecord& night) override { return Store().AddNight(night); }
    void UpdateNightPlan(int64_t nightId, const NightPlanRecord& plan) override {
        Store().UpdateNightPlan(nightId, plan);
    }
    void EndNight(int64_t nightId, int64_t disengagedAt) override {
        Store().EndNight(nightId, disengagedAt);
    }
    void MarkImAwake(int64_t nightId, int64_t at) override { Store().MarkImAwake(nightId, at); }
    int64_t AddEpisode(const EpisodeRecord& episode) override {
        return Store().AddEpisode(episode);
    }
    int64_t AddTraining(const TrainingRecord& training) override {
        return Store().AddTraining(training);
    }
    void SaveReport(const MorningReport& report) override { Store().SaveReport(report); }
    std::vector<JournalNight> Nights(int64_t from, int64_t to) const override {
        return Store().Nights(from, to);
    }
    std::vector<TrainingRecord> Trainings(int64_t from, int64_t to) const override {
        return Store().Trainings(from, to);
    }

private:
    JournalStore& Store() const;

    JournalStore* store_;
    bool open_ = false;
    std::string why_;
};

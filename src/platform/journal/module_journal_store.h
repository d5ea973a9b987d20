#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/journal/journal_store.h"

// The SQLite journal from the journal module (journal_module.h), loaded at the first Open(): until
// then the program has not loaded SQLite. A module that cannot be loaded fails that Open() with a
// JournalError that says why, as a journal that cannot be opened does, and the next Open() tries
// again. Used from one thread at a time, as the journal it loads.
class ModuleJournalStore : public JournalStore {
public:
    // `programFolder` answers the folder of the module, ending with "/"; asked at the first Open().
    ModuleJournalStore(std::function<std::string()> programFolder,
                       std::chrono::milliseconds busyTimeout);
    ~ModuleJournalStore() override;
    ModuleJournalStore(const ModuleJournalStore&) = delete;
    ModuleJournalStore& operator=(const ModuleJournalStore&) = delete;

    void Open(const std::string& path) override;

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

    std::function<std::string()> programFolder_;
    std::chrono::milliseconds busyTimeout_;
    std::unique_ptr<JournalStore> store_;  // made by the module, once it is loaded
    bool open_ = false;
};

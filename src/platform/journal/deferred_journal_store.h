#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "core/journal/journal_store.h"

// Opens the journal it wraps at the first read or write instead of at Open(). Opening the SQLite
// file and checking its schema takes milliseconds, and the first time (making the file) a hundred
// or more on a busy disk, which a program that starts at every log-in and waits all evening need
// not pay before the night is engaged or a journal window opens.
//
// A journal that cannot be opened fails that first call, and each later one tries again: the
// night's recording reports the trouble once, as for any failing call. Safe to call from more than
// one thread (the opening is done once).
class DeferredJournalStore : public JournalStore {
public:
    explicit DeferredJournalStore(JournalStore& store) : store_(store) {}

    void Open(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        path_ = path;
        open_ = false;
    }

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

    // Whether the wrapped journal has been opened (for the tests).
    bool IsOpen() const {
        const std::lock_guard lock(mutex_);
        return open_;
    }

private:
    JournalStore& Store() const {
        const std::lock_guard lock(mutex_);
        if (!open_) {
            if (path_.empty()) {
                throw JournalError("the journal is not open");
            }
            store_.Open(path_);  // throws, leaving it closed, when it cannot
            open_ = true;
        }
        return store_;
    }

    JournalStore& store_;
    mutable std::mutex mutex_;
    std::string path_;
    mutable bool open_ = false;
};

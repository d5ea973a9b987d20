/*
 * Keeps journal nights and trainings in plain vectors that tests can fill and inspect, and hands
 * out ids as rows are added. Every call first goes through Check, either directly or through the
 * Night lookup. Setting `failing` therefore makes the next call of any kind throw JournalError
 * before it changes or records anything. Episodes and reports are stored inside their night's
 * entry, which is found by id.
 */
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/journal/journal_store.h"

// A journal kept in memory. `failing` makes every call throw, as a locked, corrupt or full
// journal file would.
class FakeJournalStore : public JournalStore {
public:
    bool failing = false;
    std::string openedPath;
    std::vector<JournalNight> nights;
    std::vector<TrainingRecord> trainings;
    // The spans of engage times that Nights was asked for, in order.
    mutable std::vector<std::pair<int64_t, int64_t>> nightsAsked;

    void Open(const std::string& path) override {
        Check();
        openedPath = path;
    }
    int64_t AddNight(const NightRecord& night) override {
        Check();
        JournalNight added;
        added.night = night;
        // Ids run 1, 2, 3 by position, but a night pushed straight into `nights` keeps whatever id
        // the test gave it.
        added.night.id = static_cast<int64_t>(nights.size()) + 1;
        nights.push_back(added);
        return added.night.id;
    }
    void UpdateNightPlan(int64_t nightId, const NightPlanRecord& plan) override {
        Night(nightId).night.plan = plan;
    }
    void EndNight(int64_t nightId, int64_t disengagedAt) override {
        Night(nightId).night.disengagedAt = disengagedAt;
    }
    void MarkImAwake(int64_t nightId, int64_t at) override {
        JournalNight& night = Night(nightId);
        night.night.imAwakeAt = at;
        // With no episode yet, the wake time is still stored, but no episode is marked.
        if (!night.episodes.empty()) {
            night.episodes.back().imAwake = true;
        }
    }
    int64_t AddEpisode(const EpisodeRecord& episode) override {
        JournalNight& night = Night(episode.nightId);
        night.episodes.push_back(episode);
        // Episode ids count across all nights, not per night, so the first episode of a second
        // night may get id 3.
        night.episodes.back().id = ++lastEpisodeId_;
        return lastEpisodeId_;
    }
    int64_t AddTraining(const TrainingRecord& training) override {
        Check();
        trainings.push_back(training);
        trainings.back().id = static_cast<int64_t>(trainings.size());
        return trainings.back().id;
    }
    void SaveReport(const MorningReport& report) override { Night(report.nightId).report = report; }
    std::vector<JournalNight> Nights(int64_t from, int64_t to) const override {
        Check();
        // The span is recorded only after Check passes, so a call on a failing store leaves no
        // entry here.
        nightsAsked.emplace_back(from, to);
        std::vector<JournalNight> found;
        std::copy_if(nights.begin(), nights.end(), std::back_inserter(found),
                     [&](const JournalNight& n) {
                         // The span is half-open: a night engaged exactly at `to` falls outside it
                         // and belongs to the next span.
                         return n.night.engagedAt >= from && n.night.engagedAt < to;
                     });
        return found;
    }
    std::vector<TrainingRecord> Trainings(int64_t from, int64_t to) const override {
        Check();
        std::vector<TrainingRecord> found;
        std::copy_if(
            trainings.begin(), trainings.end(), std::back_inserter(found),
            [&](const TrainingRecord& t) { return t.startedAt >= from && t.startedAt < to; });
        return found;
    }

private:
    void Check() const {
        if (failing) {
            throw JournalError("database is locked");
        }
    }
    JournalNight& Night(int64_t nightId) {
        Check();
        for (JournalNight& night : nights) {
            if (night.night.id == nightId) {
                return night;
            }
        }
        // An unknown id throws the same error type as a failing store, so any of the night-keyed
        // calls on a missing night reach the caller as a JournalError.
        throw JournalError("no such night");
    }

    int64_t lastEpisodeId_ = 0;
};

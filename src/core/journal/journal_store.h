#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/journal/journal_records.h"

// Why a journal call failed: the file is locked, corrupt, read-only or its disk is full.
class JournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the dream journal is kept. Each call does all it says, in one transaction, or throws
// JournalError and changes nothing; no call ever truncates or replaces the file. The platform
// layer keeps it in an SQLite file; tests use a fake.
class JournalStore {
public:
    virtual ~JournalStore() = default;

    // Opens (creating when missing) the journal at `path` and brings its schema up to date.
    virtual void Open(const std::string& path) = 0;

    // Adds the night and answers its new id.
    virtual int64_t AddNight(const NightRecord& night) = 0;
    virtual void EndNight(int64_t nightId, int64_t disengagedAt) = 0;
    // Keeps what the night's plan found (onset, wake back to bed) as it becomes known.
    virtual void UpdateNightPlan(int64_t nightId, const NightPlanRecord& plan) = 0;
    // Notes "I'm awake" on the night and on its latest episode.
    virtual void MarkImAwake(int64_t nightId, int64_t at) = 0;
    // Adds the episode to its night and answers its new id.
    virtual int64_t AddEpisode(const EpisodeRecord& episode) = 0;
    virtual int64_t AddTraining(const TrainingRecord& training) = 0;
    // Keeps the report of its night, replacing an earlier one.
    virtual void SaveReport(const MorningReport& report) = 0;

    // The nights engaged at or after `from` and before `to`, oldest first, each with its
    // episodes and report.
    virtual std::vector<JournalNight> Nights(int64_t from, int64_t to) const = 0;
    // The training sessions started at or after `from` and before `to`, oldest first.
    virtual std::vector<TrainingRecord> Trainings(int64_t from, int64_t to) const = 0;
};

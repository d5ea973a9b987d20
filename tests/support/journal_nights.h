#pragma once

#include <cstdint>
#include <string>

#include "core/journal/journal_records.h"

// Nights for the journal's tests, built in one line.

// 2026-12-12 00:00 UTC (a Saturday), plus days, hours and minutes.
inline int64_t DecemberAt(int day, int hour, int minute = 0) {
    constexpr int64_t kDecember12 = 1797033600;
    return kDecember12 + int64_t{day} * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60;
}

// A night with `episodes` episodes, one each half hour from half an hour after the engage (each
// fired a second after it was due).
inline JournalNight MakeNight(int64_t id, int64_t engagedAt, int64_t disengagedAt, int episodes,
                              int chimeVolume = 100, int messageVolume = 100) {
    JournalNight night;
    night.night.id = id;
    night.night.engagedAt = engagedAt;
    night.night.disengagedAt = disengagedAt;
    night.night.settings.chimeVolume = chimeVolume;
    night.night.settings.messageVolume = messageVolume;
    for (int i = 0; i < episodes; ++i) {
        EpisodeRecord episode;
        episode.id = id * 100 + i;
        episode.nightId = id;
        episode.label = i == 0 ? "primary episode" : "subsequent episode " + std::to_string(i);
        episode.dueAt = engagedAt + int64_t{i + 1} * 1800;
        episode.firedAt = episode.dueAt + 1;
        episode.chimeVolume = chimeVolume;
        episode.messageVolume = messageVolume;
        night.episodes.push_back(episode);
    }
    return night;
}

inline MorningReport MakeReport(int64_t nightId, ReportAnswer heard, ReportAnswer lucid,
                                ReportAnswer woke, bool skipped = false) {
    MorningReport report;
    report.nightId = nightId;
    report.answeredAt = 1;
    report.skipped = skipped;
    report.heardCue = heard;
    report.becameLucid = lucid;
    report.wokeByCue = woke;
    return report;
}

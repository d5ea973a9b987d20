#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the dream journal keeps about the nights. Times are wall-clock seconds since 1970-01-01
// UTC; 0 means "not known (yet)". Volumes are percent, as the options show them.

// The settings that shaped a night, as they stood when it was engaged.
struct NightSettings {
    int64_t firstEpisodeMinutes = 0;
    int64_t subsequentMinutes = 0;
    int64_t subsequentEpisodes = 0;
    int64_t randomizationPercent = 0;
    int64_t chimeRepeats = 0;
    int64_t chimeVolume = 0;
    int64_t messageVolume = 0;
    int64_t fadeInMs = 0;
    int64_t volumeCap = 100;

    bool operator==(const NightSettings&) const = default;
};

// How a night was planned and what its plan found. The timer plan (the default) finds no onset;
// the sleep-windows plan finds onset with reply tones and may wake the sleeper once for a
// practice round. On a fair night without cues, everything runs as usual but no cue sounds.
struct NightPlanRecord {
    // "timer" or "sleep windows".
    std::string plan = "timer";
    // The fair-night draw: "cued" or "withheld"; empty when the option was off (no draw).
    std::string condition;
    // Sleep onset; fallback when no reply tone went unanswered in time and onset was assumed.
    int64_t onsetAt = 0;
    bool onsetFallback = false;
    // Wake back to bed: the alarm, the end of the practice round, and the onset found after it.
    int64_t alarmAt = 0;
    int64_t practiceEndedAt = 0;
    int64_t secondOnsetAt = 0;
    bool secondOnsetFallback = false;

    bool operator==(const NightPlanRecord&) const = default;
};

// One engaged stretch: from "Engage" to the disengage (by the user, "I'm awake", the last
// episode or the program's end).
struct NightRecord {
    int64_t id = 0;
    int64_t engagedAt = 0;
    // 0 while engaged, and for a night whose program was killed before it disengaged.
    int64_t disengagedAt = 0;
    // When the sleeper said "I'm awake"; 0 when they did not.
    int64_t imAwakeAt = 0;
    // A pre-sleep training session came shortly before the night.
    bool trained = false;
    NightSettings settings;
    NightPlanRecord plan;

    bool operator==(const NightRecord&) const = default;
};

// One episode: the chime (played `chimeRepeats` times) and the message.
struct EpisodeRecord {
    int64_t id = 0;
    int64_t nightId = 0;
    // As the history names it: "primary episode", "subsequent episode 2", ...
    std::string label;
    int64_t dueAt = 0;
    int64_t firedAt = 0;
    // Full paths; empty when there was none to play.
    std::string chime;
    std::string message;
    int64_t chimeRepeats = 0;
    int64_t chimeVolume = 0;
    int64_t messageVolume = 0;
    // The errors the episode met (no sound output, a file that failed), one per line.
    std::string errors;
    // "I'm awake" was said while this episode was the night's latest.
    bool imAwake = false;
    // Steps of 3 dB above the calibrated volume the episode played at (below when negative).
    int64_t levelSteps = 0;
    // A fair night without cues: the episode ran its course but no cue sounded.
    bool cueWithheld = false;
    // What the microphone made of the cue (room_check.h): empty when it did not listen, else
    // "heard in the room", "not heard in the room" or "no microphone". The room's level in dB
    // (full scale) over the second before the cue and its loudest within the cue's first half
    // second are all that is kept of it.
    std::string roomCheck{};
    double roomLevelBefore = 0;
    double roomLevelDuring = 0;

    bool operator==(const EpisodeRecord&) const = default;
};

// A morning-report answer; stored as its number.
enum class ReportAnswer { NotAnswered = 0, Yes = 1, No = 2 };

// The sleeper's report on a night, given the next morning (or later). A skipped report is kept
// too, so that it is not asked again.
struct MorningReport {
    int64_t nightId = 0;
    int64_t answeredAt = 0;
    bool skipped = false;
    ReportAnswer heardCue = ReportAnswer::NotAnswered;
    ReportAnswer becameLucid = ReportAnswer::NotAnswered;
    ReportAnswer wokeByCue = ReportAnswer::NotAnswered;
    std::string notes;

    bool operator==(const MorningReport&) const = default;
};

// The sounds a cue is made of, by content: the hashes of the chime files and of the message files
// it can play (cue_fingerprint.h), each sorted and joined with ",".
struct CueFingerprint {
    std::string chimes;
    std::string messages;

    bool operator==(const CueFingerprint&) const = default;
};

// One pre-sleep cue training session.
struct TrainingRecord {
    int64_t id = 0;
    int64_t startedAt = 0;
    int64_t endedAt = 0;
    int64_t plannedMinutes = 0;
    int64_t roundsPlayed = 0;
    int64_t roundsConfirmed = 0;
    // Ran to its end rather than being cancelled.
    bool completed = false;
    // The chimes and messages its rounds drew from; none when they were not known (a session
    // of an older version, or a sound that could not be read).
    std::optional<CueFingerprint> cue = std::nullopt;

    bool operator==(const TrainingRecord&) const = default;
};

// A night with everything the journal knows about it.
struct JournalNight {
    NightRecord night;
    std::vector<EpisodeRecord> episodes;  // in the order they fired
    std::optional<MorningReport> report;

    bool operator==(const JournalNight&) const = default;
};

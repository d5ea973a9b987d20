/*
 * Builds the CSV one record at a time. Each record is the night's own columns and its report, then
 * either an episode's columns or that many empty ones, then the plan columns, then the room check.
 * AddRow joins each record, quoting fields where needed. The pieces add up to the header's 42
 * columns: 15 for the night, 6 for the report, 11 for the episode, 9 for the plan and 1 for the
 * room check. Readers go by position, so every piece must keep its count.
 */
#include "core/journal/journal_csv.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/journal/test_nights.h"
#include "core/util/clock.h"

namespace {

constexpr const char* kHeader =
    "night_id,engaged_at,disengaged_at,im_awake_at,trained,test_night,"
    "first_episode_minutes,subsequent_minutes,subsequent_episodes,randomization_percent,chime_"
    "repeats,chime_volume,"
    "message_volume,fade_in_ms,volume_cap,report_at,report_skipped,heard_cue,became_lucid,"
    "woke_by_cue,notes,episode_id,episode,due_at,fired_at,chime,message,episode_chime_repeats,"
    "episode_chime_volume,episode_message_volume,errors,episode_im_awake,"
    "plan,condition,onset_at,onset_found_by,alarm_at,practice_ended_at,second_onset_at,"
    "episode_level_steps,episode_cue_withheld,episode_room_check";
// Must match the six report fields that NightFields appends, so a night without a report keeps the
// later columns in place.
constexpr size_t kReportColumns = 6;
// Must match the eleven fields of EpisodeFields; a night without episodes gets this many empty
// fields.
constexpr size_t kEpisodeColumns = 11;

// How onset was found: by the reply tones, or taken as a fixed time after engaging.
std::string OnsetFoundBy(int64_t onsetAt, bool fallback) {
    // An onset time of 0 is unknown, so how it was found is left blank as well, whatever the
    // fallback flag holds.
    if (onsetAt == 0) {
        return "";
    }
    return fallback ? "assumed" : "reply tones";
}

std::string Field(const std::string& text) {
    // Only text holding a separator, quote or line break is quoted: x,y becomes "x,y", and say
    // "hi" becomes "say ""hi""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string Flag(bool value) {
    return value ? "yes" : "no";
}

std::string Answer(ReportAnswer answer) {
    switch (answer) {
        case ReportAnswer::Yes:
            return "yes";
        case ReportAnswer::No:
            return "no";
        // NotAnswered falls through to the empty string, and so does any value outside the enum.
        case ReportAnswer::NotAnswered:
            break;
    }
    return "";
}

using Fields = std::vector<std::string>;

// Commas go only between fields, and each record ends with CR LF as RFC 4180 asks.
void AddRow(std::string& csv, const Fields& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            csv += ',';
        }
        csv += Field(fields[i]);
    }
    csv += "\r\n";
}

Fields NightFields(const JournalNight& n) {
    const NightRecord& night = n.night;
    const NightSettings& s = night.settings;
    Fields fields{std::to_string(night.id),
                  IsoLocalTime(night.engagedAt),
                  IsoLocalTime(night.disengagedAt),
                  IsoLocalTime(night.imAwakeAt),
                  Flag(night.trained),
                  Flag(IsTestNight(n)),
                  std::to_string(s.firstEpisodeMinutes),
                  std::to_string(s.subsequentMinutes),
                  std::to_string(s.subsequentEpisodes),
                  std::to_string(s.randomizationPercent),
                  std::to_string(s.chimeRepeats),
                  std::to_string(s.chimeVolume),
                  std::to_string(s.messageVolume),
                  std::to_string(s.fadeInMs),
                  std::to_string(s.volumeCap)};
    if (n.report.has_value()) {
        const MorningReport& r = *n.report;
        fields.insert(fields.end(),
                      {IsoLocalTime(r.answeredAt), Flag(r.skipped), Answer(r.heardCue),
                       Answer(r.becameLucid), Answer(r.wokeByCue), r.notes});
    } else {
        // resize appends empty strings, which AddRow writes as empty fields.
        fields.resize(fields.size() + kReportColumns);
    }
    return fields;
}

Fields EpisodeFields(const EpisodeRecord& e) {
    return {std::to_string(e.id),
            e.label,
            IsoLocalTime(e.dueAt),
            IsoLocalTime(e.firedAt),
            e.chime,
            e.message,
            std::to_string(e.chimeRepeats),
            std::to_string(e.chimeVolume),
            std::to_string(e.messageVolume),
            e.errors,
            Flag(e.imAwake)};
}

}  // namespace

// A time of 0 means unknown and yields an empty field rather than the epoch.
std::string IsoLocalTime(int64_t time) {
    if (time == 0) {
        return "";
    }
    const std::tm local = LocalTime(time);
    // tm_gmtoff is seconds east of UTC. The sign is taken apart and the absolute minutes are split
    // into hours and minutes, so 60 gives +01:00 and -330 gives -05:30.
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absMinutes = std::labs(offsetMinutes);
    char text[64];
    const int length = std::snprintf(
        text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        offsetMinutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
    // snprintf returns a negative length on error, which gives an empty string.
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// The plan's columns come last, so that readers going by position keep the older columns. A fair
// night's kind is left blank until its report is saved or skipped: the export must not tell it.
Fields PlanFields(const JournalNight& n, const EpisodeRecord* episode) {
    const NightPlanRecord& plan = n.night.plan;
    // A report counts as told whether it was saved or skipped; only then are the night's condition
    // and the withheld flag written.
    const bool told = n.report.has_value();
    Fields fields{plan.plan,
                  told ? plan.condition : std::string(),
                  IsoLocalTime(plan.onsetAt),
                  OnsetFoundBy(plan.onsetAt, plan.onsetFallback),
                  IsoLocalTime(plan.alarmAt),
                  IsoLocalTime(plan.practiceEndedAt),
                  IsoLocalTime(plan.secondOnsetAt)};
    if (episode != nullptr) {
        fields.push_back(std::to_string(episode->levelSteps));
        // The level steps are always written, but whether the cue was withheld stays blank until
        // the night is told.
        fields.push_back(told ? Flag(episode->cueWithheld) : std::string());
    } else {
        // Without an episode, the two per-episode plan columns are left empty, so the plan always
        // has nine columns.
        fields.resize(fields.size() + 2);
    }
    return fields;
}

std::string JournalCsv(const std::vector<JournalNight>& nights) {
    std::string csv = std::string(kHeader) + "\r\n";
    for (const JournalNight& night : nights) {
        const Fields nightFields = NightFields(night);
        // A night without episodes gives exactly one record. A night with episodes gives one
        // record per episode, each repeating the night's and report's columns.
        if (night.episodes.empty()) {
            Fields row = nightFields;
            row.resize(row.size() + kEpisodeColumns);
            const Fields planFields = PlanFields(night, nullptr);
            row.insert(row.end(), planFields.begin(), planFields.end());
            // Keeps the record at full width, since the empty episode columns above do not cover
            // this last column.
            row.emplace_back();  // the room check
            AddRow(csv, row);
        }
        for (const EpisodeRecord& episode : night.episodes) {
            Fields row = nightFields;
            const Fields episodeFields = EpisodeFields(episode);
            row.insert(row.end(), episodeFields.begin(), episodeFields.end());
            const Fields planFields = PlanFields(night, &episode);
            row.insert(row.end(), planFields.begin(), planFields.end());
            // Added after the plan's columns, last for the same reason.
            row.push_back(episode.roomCheck);
            AddRow(csv, row);
        }
    }
    return csv;
}

/*
 * Tests JournalCsv, which writes journal nights as CSV with a header row, one row per episode and
 * a single row for a night without episodes, and IsoLocalTime, whose format the time columns
 * share. A small RFC 4180 reader parses the output back, and Column finds fields by header name,
 * so most checks do not depend on column order. The cases cover quoting of awkward text, empty
 * fields for unknown values, the plan and room-check columns at the end, fields hidden until a
 * night's report exists, and local time offsets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/journal/journal_csv.h"
#include "support/journal_nights.h"
#include "support/scoped_time_zone.h"

namespace {

using Row = std::vector<std::string>;

// Reads RFC 4180 back: CR LF between records, quoted fields with doubled quotes. A malformed
// file fails the test.
std::vector<Row> ParseCsv(const std::string& csv) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    // True between an opening quote and its closing one; inside, commas and line breaks are field
    // text.
    bool quoted = false;
    for (size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // A doubled quote inside quotes is one literal quote, and the index skips the second
            // one.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            EXPECT_TRUE(c != '"' && c != '\r' && c != '\n') << "unquoted special at " << i;
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "unterminated quote";
    // Records are pushed only at CR LF, so any leftover text means the last record did not end
    // with one.
    EXPECT_TRUE(row.empty() && field.empty()) << "the last record has no CR LF";
    return rows;
}

size_t Column(const Row& header, const std::string& name) {
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) {
            return i;
        }
    }
    // On a missing column the test fails but returns 0, so the lookup that follows still indexes a
    // real field.
    ADD_FAILURE() << "no column " << name;
    return 0;
}

}  // namespace

TEST(JournalCsv, OneRowPerEpisodeAndOnePerNightWithoutAndEveryTextComesBackWhole) {
    // Quotes, CR LF, a bare LF, a comma, non-ASCII text and a leading = sign, all of which must
    // come back unchanged.
    const std::string notes = "Flew over \"the\" sea, then\r\nwoke, =1+1\nTräume — 夢 ,\"\"";
    const std::string chime = "/home/zoë/Sounds/Chimes/bell, \"soft\".mp3";
    // Two episodes give two rows for this night, each repeating the night and report fields.
    JournalNight cued = MakeNight(7, DecemberAt(0, 23), DecemberAt(1, 6), 2);
    cued.night.trained = true;
    cued.episodes[0].chime = chime;
    cued.episodes[1].message = "/tmp/line\nbreak.mp3";
    cued.episodes[1].errors = "No sound output: tonight's cues will not be heard\nsecond error";
    cued.episodes[1].imAwake = true;
    cued.report = MakeReport(7, ReportAnswer::Yes, ReportAnswer::No, ReportAnswer::NotAnswered);
    cued.report->answeredAt = DecemberAt(1, 7, 15);
    cued.report->notes = notes;
    // With no episodes and a zero disengage time, this night gets one row whose episode fields are
    // empty.
    const JournalNight uncued = MakeNight(8, DecemberAt(1, 23), 0, 0);

    const std::string csv = JournalCsv({cued, uncued});
    const std::vector<Row> rows = ParseCsv(csv);
    ASSERT_EQ(rows.size(), 4u);  // the header, two episodes, the night without
    const Row& header = rows[0];
    // Every record, the header included, must have the same number of fields.
    for (const Row& row : rows) {
        EXPECT_EQ(row.size(), header.size());
    }
    const auto at = [&header](const Row& row, const char* name) {
        return row[Column(header, name)];
    };
    for (int i : {1, 2}) {
        EXPECT_EQ(at(rows[i], "night_id"), "7");
        EXPECT_EQ(at(rows[i], "engaged_at"), "2026-12-12T23:00:00+00:00");
        EXPECT_EQ(at(rows[i], "trained"), "yes");
        EXPECT_EQ(at(rows[i], "test_night"), "no");
        EXPECT_EQ(at(rows[i], "report_at"), "2026-12-13T07:15:00+00:00");
        EXPECT_EQ(at(rows[i], "heard_cue"), "yes");
        EXPECT_EQ(at(rows[i], "became_lucid"), "no");
        // NotAnswered is written as an empty field, while Yes and No become yes and no.
        EXPECT_EQ(at(rows[i], "woke_by_cue"), "");
        EXPECT_EQ(at(rows[i], "notes"), notes);  // written exactly, formula-like text too
    }
    EXPECT_EQ(at(rows[1], "episode"), "primary episode");
    EXPECT_EQ(at(rows[1], "chime"), chime);
    EXPECT_EQ(at(rows[1], "episode_im_awake"), "no");
    EXPECT_EQ(at(rows[2], "episode"), "subsequent episode 1");
    EXPECT_EQ(at(rows[2], "message"), "/tmp/line\nbreak.mp3");
    EXPECT_EQ(at(rows[2], "errors"), cued.episodes[1].errors);
    EXPECT_EQ(at(rows[2], "episode_im_awake"), "yes");
    EXPECT_EQ(at(rows[3], "night_id"), "8");
    EXPECT_EQ(at(rows[3], "disengaged_at"), "");   // unknown
    EXPECT_EQ(at(rows[3], "report_skipped"), "");  // no report
    EXPECT_EQ(at(rows[3], "episode_id"), "");
    EXPECT_EQ(at(rows[3], "test_night"), "yes");  // kept in the export, marked

    // Plain fields stay unquoted; the header is the first line.
    EXPECT_EQ(csv.rfind("night_id,engaged_at,", 0), 0u);
    EXPECT_NE(csv.find("\r\n7,2026-12-12T23:00:00+00:00,"), std::string::npos);
    // Without nights the export is just the header line with its CR LF.
    EXPECT_EQ(JournalCsv({}), csv.substr(0, csv.find("\r\n") + 2));
}

TEST(JournalCsv, ThePlanColumnsComeLastAndAFairNightsKindOnlyOnceItIsTold) {
    JournalNight night = MakeNight(7, DecemberAt(0, 23), DecemberAt(1, 6), 1);
    night.night.plan.plan = "sleep windows";
    night.night.plan.condition = "withheld";
    night.night.plan.onsetAt = DecemberAt(0, 23, 20);
    night.night.plan.onsetFallback = true;
    night.episodes[0].levelSteps = 2;
    night.episodes[0].cueWithheld = true;

    // No report yet, so the night's draw must not show.
    const std::vector<Row> blind = ParseCsv(JournalCsv({night}));
    ASSERT_EQ(blind.size(), 2u);
    const Row& header = blind[0];
    // The columns before the plan's keep their places.
    EXPECT_EQ(Column(header, "episode_im_awake"), 31u);
    EXPECT_EQ(Column(header, "plan"), 32u);
    const auto at = [&header](const Row& row, const char* name) {
        return row[Column(header, name)];
    };
    EXPECT_EQ(at(blind[1], "plan"), "sleep windows");
    EXPECT_EQ(at(blind[1], "onset_at"), "2026-12-12T23:20:00+00:00");
    // A set onsetFallback is written as assumed.
    EXPECT_EQ(at(blind[1], "onset_found_by"), "assumed");
    EXPECT_EQ(at(blind[1], "episode_level_steps"), "2");
    EXPECT_EQ(at(blind[1], "condition"), "");
    EXPECT_EQ(at(blind[1], "episode_cue_withheld"), "");

    // Once a report exists, the condition and the episode's withheld flag are written.
    night.report = MakeReport(7, ReportAnswer::No, ReportAnswer::No, ReportAnswer::No);
    const std::vector<Row> told = ParseCsv(JournalCsv({night}));
    EXPECT_EQ(at(told[1], "condition"), "withheld");
    EXPECT_EQ(at(told[1], "episode_cue_withheld"), "yes");
}

// The room check comes after every older column: what the microphone made of each episode's cue,
// empty where it did not listen and on a night without episodes.
TEST(JournalCsv, TheRoomCheckIsTheLastColumnOneVerdictPerEpisode) {
    JournalNight night = MakeNight(7, DecemberAt(0, 23), DecemberAt(1, 6), 3);
    night.episodes[0].roomCheck = "heard in the room";
    night.episodes[1].roomCheck = "not heard in the room";
    const JournalNight quiet = MakeNight(8, DecemberAt(1, 23), DecemberAt(2, 6), 0);

    const std::vector<Row> rows = ParseCsv(JournalCsv({night, quiet}));
    // The header, three episode rows and the one row of the night without episodes.
    ASSERT_EQ(rows.size(), 5u);
    const Row& header = rows[0];
    EXPECT_EQ(Column(header, "episode_cue_withheld"), 40u);
    ASSERT_EQ(header.back(), "episode_room_check");
    // The third episode was given no verdict and the quiet night has no episodes, so both stay
    // empty.
    const std::vector<std::string> shown = {"heard in the room", "not heard in the room", "", ""};
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), header.size());
        EXPECT_EQ(rows[i + 1].back(), shown[i]) << "row " << i + 1;
    }
}

// The condition column over the kinds of night: a skipped report tells the kind as a saved one
// does, a night without a draw never has one, and a night without episodes tells it on its one
// row.
TEST(JournalCsv, TheConditionColumnOverReportedAndUnreportedNights) {
    const struct {
        const char* condition;
        int episodes;
        int report;  // -1 none, 0 saved, 1 skipped
        const char* shown;
        const char* cueWithheld;
    } cases[] = {
        {"cued", 1, -1, "", ""},
        {"cued", 1, 0, "cued", "no"},
        {"cued", 1, 1, "cued", "no"},
        {"withheld", 1, 1, "withheld", "yes"},
        {"", 1, 0, "", "no"},
        {"", 1, -1, "", ""},
        {"withheld", 0, 0, "withheld", ""},
        {"withheld", 0, -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " " + std::to_string(c.episodes) + " " +
                     std::to_string(c.report));
        JournalNight night = MakeNight(7, DecemberAt(0, 23), DecemberAt(1, 6), c.episodes);
        night.night.plan.condition = c.condition;
        // Episodes are marked withheld exactly when the night's condition is withheld.
        for (EpisodeRecord& episode : night.episodes) {
            episode.cueWithheld = std::string(c.condition) == "withheld";
        }
        if (c.report >= 0) {
            night.report =
                MakeReport(7, ReportAnswer::No, ReportAnswer::No, ReportAnswer::No, c.report == 1);
        }
        // Each case has at most one episode, so one data row follows the header. The condition
        // shows only once a saved or skipped report exists. The withheld flag shows yes or no on
        // any reported night with an episode, even with no condition, and stays empty without
        // episodes.
        const std::vector<Row> rows = ParseCsv(JournalCsv({night}));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][Column(rows[0], "condition")], c.shown);
        EXPECT_EQ(rows[1][Column(rows[0], "episode_cue_withheld")], c.cueWithheld);
    }
}

TEST(JournalCsv, TimesAreLocalWithTheirOffset) {
    struct Case {
        const char* zone;
        const char* expected;
    };
    // POSIX TZ strings: CET-1 is one hour east of UTC and <-0330>3:30 is three and a half hours
    // west, so the same instant reads with a different date or offset.
    for (const Case& c : {Case{"UTC", "2026-12-12T23:00:00+00:00"},
                          Case{"CET-1CEST,M3.5.0,M10.5.0/3", "2026-12-13T00:00:00+01:00"},
                          Case{"<-0330>3:30", "2026-12-12T19:30:00-03:30"}}) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(IsoLocalTime(DecemberAt(0, 23)), c.expected) << c.zone;
    }
    // A time of 0 is written as an empty field.
    EXPECT_EQ(IsoLocalTime(0), "");
}

// The SQLite journal: its schema and migration, every field kept, and files it must leave alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/journal/journal_schema.h"
#include "platform/journal/sqlite_journal_store.h"
#include "raw_db.h"
#include "support/temp_dir.h"

namespace {

// A fixed engaged time that every test offsets from, so each range and each expected time below is
// an exact number.
constexpr int64_t kNight = 1797118200;  // Sat Dec 12, 2026 at 11:30pm UTC
// The widest upper bound, so a query from 0 to kAll returns every night or training in the file.
constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

NightRecord SomeNight(int64_t engagedAt) {
    NightRecord night;
    night.engagedAt = engagedAt;
    night.disengagedAt = engagedAt + 7 * 3600;
    night.imAwakeAt = engagedAt + 6 * 3600;
    night.trained = true;
    night.settings = {180, 60, 2, 50, 3, 40, 70, 1500, 80};
    return night;
}

// An episode whose text holds single and double quotes, a space, a non-ASCII letter and a newline,
// so a round trip shows that text is kept as given; dueAt is three seconds before firedAt.
EpisodeRecord SomeEpisode(int64_t nightId, int64_t firedAt) {
    EpisodeRecord episode;
    episode.nightId = nightId;
    episode.label = "subsequent episode (1 of 2)";
    episode.dueAt = firedAt - 3;
    episode.firedAt = firedAt;
    episode.chime = "/home/me/Sounds/Chimes/bell 'o' \"clock\".mp3";
    episode.message = "/home/me/Sounds/Messages/träum.mp3";
    episode.chimeRepeats = 3;
    episode.chimeVolume = 40;
    episode.messageVolume = 70;
    episode.errors = "ERROR: No sound output: tonight's cues will not be heard (refused).\nsecond";
    return episode;
}

// Each test gets its own temporary folder and journal path, and a store made with 50 ms, which the
// locked-journal test's name calls the busy timeout.
class SqliteJournalTest : public testing::Test {
protected:
    TempDir dir;
    // Declared after dir because members are initialized in declaration order, so the folder
    // exists when the path is formed.
    const std::string path = dir.file("Journal.sqlite");
    SqliteJournalStore store{std::chrono::milliseconds(50)};
};

}  // namespace

// Opening a missing path creates the journal; after Close its permission bits must be exactly
// owner read and write, and a separate raw connection must see the current user_version and the
// index on engaged time.
TEST_F(SqliteJournalTest, AFreshJournalIsCreatedAtTheCurrentVersion) {
    store.Open(path);
    EXPECT_TRUE(store.Nights(0, kAll).empty());
    store.Close();
    // Masking with perms::all keeps only the permission bits, so other status bits cannot spoil
    // the comparison.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    RawDb raw(path);
    EXPECT_EQ(raw.Int("PRAGMA user_version"), kJournalSchemaVersion);
    EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                      "name = 'nights_by_engaged_at'"),
              1);
}

// Writes a version 1 file by hand; the raw connection closes at the end of the block before the
// store opens the file, and the columns later versions added are absent, so the migrated rows must
// show their defaults.
TEST_F(SqliteJournalTest, AVersion1JournalIsMigratedAndKeepsItsNights) {
    {
        RawDb raw(path);
        raw.Exec(
            "CREATE TABLE nights (id INTEGER PRIMARY KEY, engaged_at INTEGER NOT NULL,"
            " disengaged_at INTEGER NOT NULL DEFAULT 0, im_awake_at INTEGER NOT NULL DEFAULT 0,"
            " first_episode_minutes INTEGER NOT NULL, subsequent_minutes INTEGER NOT NULL,"
            " subsequent_episodes INTEGER NOT NULL, randomization_percent INTEGER NOT NULL,"
            " chime_repeats INTEGER NOT NULL, chime_volume INTEGER NOT NULL,"
            " message_volume INTEGER NOT NULL, fade_in_ms INTEGER NOT NULL,"
            " volume_cap INTEGER NOT NULL);"
            "CREATE INDEX nights_by_engaged_at ON nights (engaged_at);"
            "CREATE TABLE episodes (id INTEGER PRIMARY KEY, night_id INTEGER NOT NULL,"
            " label TEXT NOT NULL, due_at INTEGER NOT NULL, fired_at INTEGER NOT NULL,"
            " chime TEXT NOT NULL, message TEXT NOT NULL, chime_repeats INTEGER NOT NULL,"
            " chime_volume INTEGER NOT NULL, message_volume INTEGER NOT NULL,"
            " errors TEXT NOT NULL, im_awake INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE reports (night_id INTEGER PRIMARY KEY, answered_at INTEGER NOT NULL,"
            " skipped INTEGER NOT NULL, heard_cue INTEGER NOT NULL, became_lucid INTEGER NOT NULL,"
            " woke_by_cue INTEGER NOT NULL, notes TEXT NOT NULL);"
            "INSERT INTO nights VALUES (7, 1000, 2000, 0, 180, 60, 1, 50, 1, 100, 90, 0, 100);"
            "INSERT INTO episodes VALUES (3, 7, 'primary episode', 1500, 1502, '/c.mp3',"
            " '/m.mp3', 1, 100, 90, '', 0);"
            "INSERT INTO reports VALUES (7, 2500, 0, 1, 2, 0, 'flying');"
            "PRAGMA user_version = 1;");
    }
    store.Open(path);
    const std::vector<JournalNight> nights = store.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0].night.id, 7);
    // Version 1 nights had no trained column, so the migrated night reads back as not trained.
    EXPECT_FALSE(nights[0].night.trained);
    EXPECT_EQ(nights[0].night.settings.messageVolume, 90);
    EXPECT_EQ(nights[0].night.plan, NightPlanRecord{});  // a timer night without a draw
    ASSERT_EQ(nights[0].episodes.size(), 1u);
    EXPECT_EQ(nights[0].episodes[0].firedAt, 1502);
    // Version 1 episodes had no level steps or withheld flag either, so these read back as zero
    // and false.
    EXPECT_EQ(nights[0].episodes[0].levelSteps, 0);
    EXPECT_FALSE(nights[0].episodes[0].cueWithheld);
    ASSERT_TRUE(nights[0].report.has_value());
    // became_lucid was written as 2 and must read back as ReportAnswer::No, so the stored encoding
    // of answers carries across the migration.
    EXPECT_EQ(nights[0].report->becameLucid, ReportAnswer::No);
    EXPECT_EQ(nights[0].report->notes, "flying");

    // The new version's parts work on the migrated file.
    TrainingRecord training{0, 900, 1800, 15, 6, 5, true};
    // The training is written with id 0 and then given the id the store returns, so the equality
    // below compares every other field.
    training.id = store.AddTraining(training);
    EXPECT_EQ(store.Trainings(0, kAll), std::vector<TrainingRecord>{training});
    // The new night's id is passed as the lower engaged-time bound; it is small, so the migrated
    // night may come back too, and back() is the later one, engaged at kNight, whose trained flag
    // must have been stored.
    EXPECT_TRUE(store.Nights(store.AddNight(SomeNight(kNight)), kAll).back().night.trained);
    store.Close();
    // After Close, a fresh raw connection must find the file stamped with the current schema
    // version.
    EXPECT_EQ(RawDb(path).Int("PRAGMA user_version"), kJournalSchemaVersion);
}

TEST_F(SqliteJournalTest, EveryFieldComesBackAsWritten) {
    store.Open(path);
    NightRecord night = SomeNight(kNight);
    // Zeroed so the night is added as still running; MarkImAwake and EndNight write these times
    // later.
    night.disengagedAt = 0;
    night.imAwakeAt = 0;
    night.plan.plan = "sleep windows";
    night.plan.condition = "withheld";
    night.id = store.AddNight(night);
    // What the plan finds comes later in the night.
    night.plan.onsetAt = kNight + 1200;
    night.plan.onsetFallback = true;
    night.plan.alarmAt = kNight + 6 * 3600;
    night.plan.practiceEndedAt = kNight + 6 * 3600 + 480;
    night.plan.secondOnsetAt = kNight + 6 * 3600 + 900;
    // Replaces the plan that AddNight stored; the read-back must show these later fields, not the
    // ones first written.
    store.UpdateNightPlan(night.id, night.plan);
    EpisodeRecord first = SomeEpisode(night.id, kNight + 3 * 3600);
    // A negative level step and fractional room levels check that signed and real values survive
    // the file.
    first.levelSteps = -2;
    first.cueWithheld = true;
    first.roomCheck = "not heard in the room";
    first.roomLevelBefore = -61.25;
    first.roomLevelDuring = -58.5;
    first.id = store.AddEpisode(first);
    EpisodeRecord second = SomeEpisode(night.id, kNight + 4 * 3600);
    second.label = "primary episode";
    // Empty errors and chime check that empty text is kept as empty.
    second.errors.clear();
    second.chime.clear();
    second.id = store.AddEpisode(second);
    store.MarkImAwake(night.id, kNight + 5 * 3600);
    store.EndNight(night.id, kNight + 5 * 3600 + 1);
    // The notes hold a newline, a quote and a semicolon, and must come back exactly as written.
    MorningReport report{night.id,
                         kNight + 9 * 3600,
                         false,
                         ReportAnswer::Yes,
                         ReportAnswer::No,
                         ReportAnswer::NotAnswered,
                         "a lake\n'; DROP TABLE x"};
    store.SaveReport(report);
    report.skipped = true;
    report.heardCue = ReportAnswer::No;
    store.SaveReport(report);  // replaces the first answer

    // Read through a second store: nothing comes from memory.
    SqliteJournalStore reader;
    reader.Open(path);
    const std::vector<JournalNight> nights = reader.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    // The expected night takes the two times that MarkImAwake and EndNight wrote.
    night.imAwakeAt = kNight + 5 * 3600;
    night.disengagedAt = kNight + 5 * 3600 + 1;
    EXPECT_EQ(nights[0].night, night);
    second.imAwake = true;  // the night's latest episode when "I'm awake" was said
    EXPECT_EQ(nights[0].episodes, (std::vector<EpisodeRecord>{first, second}));
    EXPECT_EQ(nights[0].report, report);
}

// Three trainings: one with a fingerprint, one with a present but empty fingerprint, and one with
// none; the read-back must keep the last two apart.
TEST_F(SqliteJournalTest, ATrainingKeepsItsCueOrThatItWasNotKnown) {
    store.Open(path);
    TrainingRecord known{0,
                         kNight - 1800,
                         kNight - 600,
                         15,
                         4,
                         3,
                         true,
                         CueFingerprint{"0123456789abcdef", "aaaaaaaaaaaaaaaa,bbbbbbbbbbbbbbbb"}};
    TrainingRecord noneEnabled = known;
    // Each copy starts one second later, which matches the order in which Trainings must return
    // the three.
    noneEnabled.startedAt += 1;
    noneEnabled.cue = CueFingerprint{};  // no chime, no message: known, and empty
    TrainingRecord unknown = known;
    unknown.startedAt += 2;
    unknown.cue.reset();
    known.id = store.AddTraining(known);
    noneEnabled.id = store.AddTraining(noneEnabled);
    unknown.id = store.AddTraining(unknown);
    SqliteJournalStore reader;
    reader.Open(path);
    EXPECT_EQ(reader.Trainings(0, kAll),
              (std::vector<TrainingRecord>{known, noneEnabled, unknown}));
}

// Creates a current file through the store, then drops the six columns version 4 added and inserts
// one row per table without them, leaving a file as version 3 wrote it.
TEST_F(SqliteJournalTest, AVersion3JournalGainsTheCueAndRoomColumns) {
    // A version 3 file: today's tables without what version 4 added, with a row in each.
    store.Open(path);
    store.Close();
    {
        RawDb raw(path);
        raw.Exec(
            "ALTER TABLE trainings DROP COLUMN cue_known;"
            "ALTER TABLE trainings DROP COLUMN chime_hashes;"
            "ALTER TABLE trainings DROP COLUMN message_hashes;"
            "ALTER TABLE episodes DROP COLUMN room_check;"
            "ALTER TABLE episodes DROP COLUMN room_level_before;"
            "ALTER TABLE episodes DROP COLUMN room_level_during;"
            "INSERT INTO trainings VALUES (5, 900, 1800, 15, 6, 5, 1);"
            "INSERT INTO nights (id, engaged_at, trained, first_episode_minutes,"
            " subsequent_minutes, subsequent_episodes, randomization_percent, chime_repeats,"
            " chime_volume, message_volume, fade_in_ms, volume_cap, plan)"
            " VALUES (7, 2000, 1, 180, 60, 1, 50, 1, 100, 90, 0, 100, 'sleep windows');"
            "INSERT INTO episodes (id, night_id, label, due_at, fired_at, chime, message,"
            " chime_repeats, chime_volume, message_volume, errors, level_steps)"
            " VALUES (3, 7, 'primary episode', 2500, 2502, '/c.mp3', '/m.mp3', 1, 100, 90, '', 2);"
            "PRAGMA user_version = 3;");
    }
    // Reopening must add the columns back, and the old training's cue must read as unknown
    // (nullopt), not as an empty fingerprint.
    store.Open(path);
    EXPECT_EQ(store.Trainings(0, kAll),
              (std::vector<TrainingRecord>{{5, 900, 1800, 15, 6, 5, true, std::nullopt}}));
    const std::vector<JournalNight> nights = store.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_TRUE(nights[0].night.trained);
    EXPECT_EQ(nights[0].night.plan.plan, "sleep windows");
    ASSERT_EQ(nights[0].episodes.size(), 1u);
    EXPECT_EQ(nights[0].episodes[0].levelSteps, 2);
    EXPECT_EQ(nights[0].episodes[0].roomCheck, "");  // not listened for

    EpisodeRecord episode = SomeEpisode(7, 2600);
    episode.roomCheck = "heard in the room";
    episode.roomLevelBefore = -50;
    episode.roomLevelDuring = -20;
    // A new episode written after the migration uses the added room columns and must read back
    // field for field.
    episode.id = store.AddEpisode(episode);
    EXPECT_EQ(store.Nights(0, kAll).at(0).episodes.back(), episode);
    store.Close();
    EXPECT_EQ(RawDb(path).Int("PRAGMA user_version"), kJournalSchemaVersion);
}

TEST_F(SqliteJournalTest, NightsAreChosenByTheirEngagedTimeOldestFirst) {
    store.Open(path);
    // The later night is added first, so the order checked below comes from engaged time, not from
    // insertion order or id.
    const int64_t late = store.AddNight(SomeNight(kNight + 86400));
    const int64_t early = store.AddNight(SomeNight(kNight));
    store.AddEpisode(SomeEpisode(late, kNight + 86400 + 60));
    store.AddNight(SomeNight(kNight + 2 * 86400));

    auto ids = [&](int64_t from, int64_t to) {
        std::vector<int64_t> found;
        for (const JournalNight& night : store.Nights(from, to)) {
            found.push_back(night.night.id);
        }
        return found;
    };
    EXPECT_EQ(ids(0, kAll).size(), 3u);
    // From kNight up to kNight + 172800 returns early and late but not the night engaged at kNight
    // + 172800: the lower bound is inclusive and the upper exclusive.
    EXPECT_EQ(ids(kNight, kNight + 2 * 86400), (std::vector<int64_t>{early, late}));
    // Starting one second after early and ending exactly at late excludes both, by the same two
    // rules.
    EXPECT_EQ(ids(kNight + 1, kNight + 86400), std::vector<int64_t>{});
    // A one-second range holding only late still brings its episode with it.
    EXPECT_EQ(store.Nights(kNight + 86400, kNight + 86401).at(0).episodes.size(), 1u);
}

// AddNight before Open throws; after Open, each call naming a night id that does not exist throws,
// and none of them leaves a row.
TEST_F(SqliteJournalTest, UnknownNightsAndAClosedJournalAreErrors) {
    EXPECT_THROW(store.AddNight(SomeNight(kNight)), JournalError);
    store.Open(path);
    EXPECT_THROW(store.EndNight(42, kNight), JournalError);
    EXPECT_THROW(store.UpdateNightPlan(42, NightPlanRecord{}), JournalError);
    EXPECT_THROW(store.MarkImAwake(42, kNight), JournalError);
    EXPECT_THROW(store.AddEpisode(SomeEpisode(42, kNight)), JournalError);
    EXPECT_TRUE(store.Nights(0, kAll).empty());  // nothing half-written
}

TEST_F(SqliteJournalTest, AFileThatIsNoJournalIsLeftByteForByte) {
    // 5000 copies of one byte, which is no SQLite file: Open must throw, later calls must throw
    // too, and the file must be unchanged with no rollback journal left beside it.
    const std::string garbage(5000, '\x5a');
    WriteFile(path, garbage);
    EXPECT_THROW(store.Open(path), JournalError);
    EXPECT_THROW(store.Nights(0, kAll), JournalError);
    EXPECT_EQ(ReadFile(path), garbage);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

TEST_F(SqliteJournalTest, AJournalOfANewerProgramIsRefusedUntouched) {
    // A file stamped with version 9 and holding an unknown table; the message names both its
    // version and the one this program knows, and the file's bytes are compared before and after.
    RawDb(path).Exec("CREATE TABLE future (x); PRAGMA user_version = 9;");
    const std::string before = ReadFile(path);
    try {
        store.Open(path);
        ADD_FAILURE() << "opened";
    } catch (const JournalError& error) {
        EXPECT_STREQ(error.what(),
                     "the journal is of version 9, newer than this program knows (4)");
    }
    EXPECT_EQ(ReadFile(path), before);
}

// While another connection holds an exclusive transaction, a write fails with SQLite's locked
// message once the wait runs out, and a read fails as well; after COMMIT the same store works
// without reopening, and only the later episode was kept.
TEST_F(SqliteJournalTest, ALockedJournalFailsAfterTheBusyTimeoutAndWorksOnceReleased) {
    store.Open(path);
    const int64_t night = store.AddNight(SomeNight(kNight));
    RawDb other(path);
    other.Exec("BEGIN EXCLUSIVE");
    try {
        store.AddEpisode(SomeEpisode(night, kNight + 60));
        ADD_FAILURE() << "written";
    } catch (const JournalError& error) {
        EXPECT_STREQ(error.what(), "database is locked");
    }
    EXPECT_THROW(store.Nights(0, kAll), JournalError);
    other.Exec("COMMIT");
    store.AddEpisode(SomeEpisode(night, kNight + 120));
    EXPECT_EQ(store.Nights(0, kAll).at(0).episodes.size(), 1u);
}

// The night as the journal records it, through the engine, with an in-memory journal.
#include <gtest/gtest.h>

#include <limits>

#include "support/fake_journal_store.h"
#include "support/journal_night_fixture.h"

namespace {

constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

// The fixture supplies the engine, clock, audio and view; the store is the in-memory journal that
// each test passes to Start.
class NightEngineJournalTest : public JournalNightTest {
protected:
    // The engine belongs to the base fixture, which is destroyed after this class's members.
    // Ending the engine writes the night's close (see engine.reset below), so without this reset
    // that write would reach a store already destroyed.
    ~NightEngineJournalTest() override { engine.reset(); }  // before the store it writes to
    FakeJournalStore store;
};

}  // namespace

TEST_F(NightEngineJournalTest, ANightIsRecordedWithItsSettingsEpisodesAndEnd) {
    Start(&store);
    Settings& settings = engine->CurrentSettings();
    settings.SetInt(kChimeRepeats, 2);
    settings.SetInt(kChimeVolume, 40);
    settings.SetInt(kMessageVolume, 70);
    settings.SetInt(kFadeInMs, 2500);
    settings.SetInt(kVolumeCap, 90);
    // Setting values alone opens nothing.
    EXPECT_TRUE(store.openedPath.empty());  // opened at the night's first write
    engine->Engage(true);
    EXPECT_EQ(store.openedPath, journalPath);
    clock.Advance(60);
    engine->CheckTriggerEvent();  // the primary episode: two chimes and the message
    // Three ends are needed: two chime repeats, then the message.
    ASSERT_TRUE(audio.EndPlaying());
    ASSERT_TRUE(audio.EndPlaying());
    ASSERT_TRUE(audio.EndPlaying());
    std::filesystem::remove(message);
    // The failed probe adds the "No sound output" line to this episode's errors, ahead of the
    // missing-file line.
    audio.probeResult = {false, 263, "no sound server"};
    PlayEpisode();  // the last one, without its message: the night ends as it starts
    EXPECT_EQ(view.Count("Dis-engaged timer."), 1);

    // 0 to kAll spans every time, so this reads every recorded night.
    const std::vector<JournalNight> nights = engine->Journal().Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    const NightRecord& night = nights[0].night;
    EXPECT_EQ(night.engagedAt, kSaturdayNight);
    // Engaged at kSaturdayNight, the primary episode fires at +60, and PlayEpisode reaches the
    // last one at +120, which disengages the night.
    EXPECT_EQ(night.disengagedAt, kSaturdayNight + 120);
    EXPECT_EQ(night.imAwakeAt, 0);
    EXPECT_FALSE(night.trained);
    // The last five fields are the values set above, in order: 2, 40, 70, 2500, 90.
    EXPECT_EQ(night.settings, (NightSettings{1, 1, 1, 0, 2, 40, 70, 2500, 90}));

    ASSERT_EQ(nights[0].episodes.size(), 2u);
    const EpisodeRecord& first = nights[0].episodes[0];
    EXPECT_EQ(first.nightId, night.id);
    EXPECT_EQ(first.label, "primary episode");
    EXPECT_EQ(first.dueAt, kSaturdayNight + 60);
    EXPECT_EQ(first.firedAt, kSaturdayNight + 60);
    EXPECT_EQ(first.chime, chime);
    EXPECT_EQ(first.message, message);
    EXPECT_EQ(first.chimeRepeats, 2);
    EXPECT_EQ(first.chimeVolume, 40);
    EXPECT_EQ(first.messageVolume, 70);
    EXPECT_EQ(first.errors, "");
    const EpisodeRecord& second = nights[0].episodes[1];
    EXPECT_EQ(second.label, "subsequent episode (1 of 1)");
    EXPECT_EQ(second.errors,
              "ERROR: No sound output: tonight's cues will not be heard (no sound server).\n"
              "Sound file not found: '" +
                  message + "'.");
}

TEST_F(NightEngineJournalTest, ImAwakeAndTheProgramsEndCloseTheNight) {
    Start(&store, 3);
    engine->Engage(true);
    PlayEpisode();
    clock.Advance(30);
    engine->ImAwake();
    ASSERT_EQ(store.nights.size(), 1u);
    EXPECT_EQ(store.nights[0].night.imAwakeAt, kSaturdayNight + 90);
    EXPECT_EQ(store.nights[0].night.disengagedAt, kSaturdayNight + 90);
    EXPECT_TRUE(store.nights[0].episodes.at(0).imAwake);

    // A trained night, left engaged when the program ends.
    store.trainings.push_back({1, kSaturdayNight, kSaturdayNight + 900, 15, 5, 5, true});
    clock.Advance(3600);
    engine->Engage(true);
    EXPECT_TRUE(store.nights.at(1).night.trained);
    clock.Advance(100);
    // Destroying the engine closes the still-engaged night at the clock's time: +90, +3600, +100.
    engine.reset();
    EXPECT_EQ(store.nights[1].night.disengagedAt, kSaturdayNight + 90 + 3600 + 100);
}

TEST_F(NightEngineJournalTest, AFailingJournalIsToldOnceAndTheCuesPlayAllTheSame) {
    store.failing = true;
    Start(&store, 2);
    engine->Engage(true);
    PlayEpisode();
    PlayEpisode();
    const std::string told =
        "The journal cannot be opened (database is locked): tonight's cues play all the same.";
    // Two episodes failed to write, but the view is told only once.
    EXPECT_EQ(view.Count("The journal cannot"), 1);
    EXPECT_EQ(view.Count(told), 1);
    try {
        engine->Journal().Nights(0, kAll);
        ADD_FAILURE() << "read a journal that is not open";
    } catch (const JournalError& error) {
        EXPECT_STREQ(error.what(), "The journal is not open: database is locked");
    }

    // The journal comes back: the whole night is recorded, the episodes kept out included.
    store.failing = false;
    // Once the store works again, the next write records the whole held-back night. Three episodes
    // at 60-second steps end it at +180.
    PlayEpisode();
    ASSERT_EQ(store.nights.size(), 1u);
    EXPECT_EQ(store.nights[0].night.engagedAt, kSaturdayNight);
    EXPECT_EQ(store.nights[0].episodes.size(), 3u);
    EXPECT_EQ(store.nights[0].night.disengagedAt, kSaturdayNight + 180);
    // The log writes its text after a bracketed prefix.
    EXPECT_NE(LogText().find("] " + told), std::string::npos);
}

TEST_F(NightEngineJournalTest, WithoutAJournalTheNightRunsAndTheWindowsAreTold) {
    Start(nullptr);
    engine->Engage(true);
    PlayEpisode();
    // With no journal, nothing about it is shown, and journal calls throw JournalError.
    EXPECT_EQ(view.Count("journal"), 0);
    EXPECT_THROW(engine->Journal().SaveReport({}), JournalError);
}

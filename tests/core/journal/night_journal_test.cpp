// The night's recorder over an in-memory journal: what it stores, and how it lives with a journal
// that fails.
#include "core/journal/night_journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/fake_journal_store.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kEngage = 1797118200;

class NightJournalTest : public testing::Test {
protected:
    NightJournalTest() { recorder.Open("/config/Journal.sqlite"); }

    EpisodeRecord Episode(const std::string& label) {
        EpisodeRecord episode;
        episode.label = label;
        episode.firedAt = kEngage + 3600;
        return episode;
    }

    FakeJournalStore store;
    std::vector<std::string> told;
    NightJournal recorder{&store, [this](const std::string& text) { told.push_back(text); }};
};

}  // namespace

TEST_F(NightJournalTest, ATrainingCountsWhenItEndedWithinThreeHoursWithARoundConfirmed) {
    struct Case {
        int64_t endedBefore;  // seconds before the engage
        int64_t confirmed;
        bool trained;
    };
    const Case cases[] = {
        {60, 3, true},         {3 * 3600, 1, true}, {3 * 3600 + 1, 3, false},
        {600, 0, false},       {-60, 3, false},  // ended after the engage: not before this night
        {20 * 3600, 3, false},
    };
    for (const Case& c : cases) {
        store.trainings = {{1, kEngage - c.endedBefore - 900, kEngage - c.endedBefore, 15, 5,
                            c.confirmed, c.confirmed > 0}};
        recorder.NightEngaged(kEngage, {});
        EXPECT_EQ(store.nights.back().night.trained, c.trained)
            << c.endedBefore << " s before, " << c.confirmed << " confirmed";
        recorder.NightDisengaged(kEngage + 60);
    }
    EXPECT_TRUE(told.empty());
}

TEST_F(NightJournalTest, ANightWithAnotherCueThanTheLastTrainingsIsUntrainedAndSaysSoOnce) {
    TempDir dir;
    WriteFile(dir.file("bell.mp3"), "bell");
    WriteFile(dir.file("gong.mp3"), "gong");
    WriteFile(dir.file("dream.mp3"), "dream");
    const CueSounds bell{{dir.file("bell.mp3")}, {dir.file("dream.mp3")}};
    const CueSounds gong{{dir.file("gong.mp3")}, {dir.file("dream.mp3")}};
    std::vector<std::string> warned;
    recorder.SetCueWarning([&](const std::string& text) { warned.push_back(text); });
    store.trainings = {{1, kEngage - 1800, kEngage - 600, 15, 5, 3, true, FingerprintCue(bell)}};

    recorder.NightEngaged(kEngage, {}, {}, bell);
    EXPECT_TRUE(store.nights.back().night.trained);
    recorder.EpisodePlayed(Episode("primary episode"));
    recorder.NightDisengaged(kEngage + 7200);
    EXPECT_TRUE(warned.empty());

    recorder.NightEngaged(kEngage + 7200, {}, {}, gong);
    recorder.EpisodePlayed(Episode("primary episode"));
    recorder.EpisodePlayed(Episode("subsequent episode (1 of 1)"));
    recorder.NightDisengaged(kEngage + 9000);
    EXPECT_FALSE(store.nights.back().night.trained);
    EXPECT_EQ(warned, std::vector<std::string>{"Tonight's cue is not the one you trained with"});

    // Never trained: nothing to compare, nothing said, and untrained as ever.
    store.trainings.clear();
    recorder.NightEngaged(kEngage + 86400, {}, {}, gong);
    EXPECT_FALSE(store.nights.back().night.trained);
    EXPECT_EQ(warned.size(), 1u);
    EXPECT_TRUE(told.empty());
}

// What a failing journal kept out is written, in the order it happened, once the journal works
// again: by the next call, or by WriteUnwritten when no call comes.
TEST_F(NightJournalTest, EachFailureAfterASuccessIsToldOnceAndWhatFailedIsWrittenLater) {
    store.failing = true;
    recorder.NightEngaged(kEngage, {});
    recorder.EpisodePlayed(Episode("primary episode"));
    recorder.ImAwake(kEngage + 100);
    // The first write is the one that opens the file.
    ASSERT_EQ(told, std::vector<std::string>{"The journal cannot be opened (database is locked): "
                                             "tonight's cues play all the same."});
    EXPECT_EQ(recorder.CurrentNightId(), 0);
    EXPECT_TRUE(recorder.HasUnwritten());

    store.failing = false;  // the disk has room again
    recorder.EpisodePlayed(Episode("subsequent episode (1 of 2)"));
    ASSERT_EQ(store.nights.size(), 1u);
    EXPECT_EQ(store.nights[0].night.engagedAt, kEngage);
    EXPECT_EQ(store.nights[0].night.imAwakeAt, kEngage + 100);
    ASSERT_EQ(store.nights[0].episodes.size(), 2u);
    EXPECT_EQ(store.nights[0].episodes[0].label, "primary episode");
    EXPECT_TRUE(store.nights[0].episodes[0].imAwake);  // marked before the next one played
    EXPECT_FALSE(store.nights[0].episodes[1].imAwake);
    EXPECT_EQ(store.nights[0].episodes[1].nightId, recorder.CurrentNightId());
    EXPECT_FALSE(recorder.HasUnwritten());

    store.failing = true;
    recorder.EpisodePlayed(Episode("subsequent episode (2 of 2)"));
    recorder.NightDisengaged(kEngage + 200);
    recorder.NightEngaged(kEngage + 86400, {});  // the next night, still failing
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1],
              "The journal cannot be written (database is locked): tonight's cues play all the "
              "same.");
    recorder.WriteUnwritten();
    EXPECT_EQ(told.size(), 2u);  // still failing: not told again

    store.failing = false;
    recorder.WriteUnwritten();
    EXPECT_FALSE(recorder.HasUnwritten());
    ASSERT_EQ(store.nights.size(), 2u);
    EXPECT_EQ(store.nights[0].episodes.size(), 3u);
    EXPECT_EQ(store.nights[0].night.disengagedAt, kEngage + 200);
    EXPECT_EQ(store.nights[1].night.engagedAt, kEngage + 86400);
    EXPECT_EQ(recorder.CurrentNightId(), store.nights[1].night.id);
}

// A training ends while the journal is locked (another program reads it): it is kept, and written
// before the night engaged after it, which therefore counts as trained.
TEST_F(NightJournalTest, ATrainingKeptOutOfALockedJournalIsWrittenBeforeTheNextNight) {
    const TrainingRecord training{0, kEngage - 1800, kEngage - 600, 15, 5, 3, true};
    store.failing = true;
    recorder.TrainingEnded(training);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(recorder.HasUnwritten());

    recorder.NightEngaged(kEngage, {});
    EXPECT_TRUE(store.nights.empty());
    store.failing = false;
    recorder.WriteUnwritten();
    EXPECT_FALSE(recorder.HasUnwritten());
    ASSERT_EQ(store.trainings.size(), 1u);
    EXPECT_EQ(store.trainings[0].roundsConfirmed, 3);
    ASSERT_EQ(store.nights.size(), 1u);
    EXPECT_TRUE(store.nights[0].night.trained);
    EXPECT_EQ(told.size(), 1u);

    // Without a journal a training is dropped, as a night is.
    NightJournal none{nullptr, [](const std::string&) {}};
    none.TrainingEnded(training);
    EXPECT_FALSE(none.HasUnwritten());
}

// Naming the file opens nothing: SQLite starts at the night's first write, and a journal that
// cannot be opened is told then.
TEST(NightJournal, TheFileIsOpenedAtTheFirstWrite) {
    FakeJournalStore store;
    store.failing = true;
    std::vector<std::string> told;
    NightJournal recorder{&store, [&](const std::string& text) { told.push_back(text); }};
    recorder.Open("/config/Journal.sqlite");
    recorder.WriteUnwritten();
    EXPECT_TRUE(told.empty());
    store.failing = false;
    EXPECT_TRUE(store.openedPath.empty());
    recorder.NightEngaged(kEngage, {});
    EXPECT_EQ(store.openedPath, "/config/Journal.sqlite");
    EXPECT_EQ(store.nights.size(), 1u);
    EXPECT_TRUE(told.empty());
}

// The journal never opened this run (it was locked at start-up): the night is written once it
// opens, whole.
TEST(NightJournal, ANightKeptOutOfAJournalThatNeverOpenedIsWrittenOnceItDoes) {
    FakeJournalStore store;
    store.failing = true;
    NightJournal recorder{&store, [](const std::string&) {}};
    recorder.Open("/config/Journal.sqlite");
    recorder.NightEngaged(kEngage, {});
    EpisodeRecord episode;
    episode.label = "primary episode";
    episode.firedAt = kEngage + 60;
    recorder.EpisodePlayed(episode);
    recorder.NightDisengaged(kEngage + 60);  // the last episode ends the night as it starts
    recorder.ImAwake(kEngage + 120);
    store.failing = false;
    recorder.WriteUnwritten();
    ASSERT_EQ(store.nights.size(), 1u);
    EXPECT_EQ(store.openedPath, "/config/Journal.sqlite");
    EXPECT_EQ(store.nights[0].night.disengagedAt, kEngage + 60);
    EXPECT_EQ(store.nights[0].night.imAwakeAt, kEngage + 120);
    ASSERT_EQ(store.nights[0].episodes.size(), 1u);
    EXPECT_TRUE(store.nights[0].episodes[0].imAwake);
}

TEST_F(NightJournalTest, ImAwakeJustAfterTheLastEpisodeMarksTheNightItEnded) {
    recorder.NightEngaged(kEngage, {});
    recorder.EpisodePlayed(Episode("primary episode"));
    recorder.NightDisengaged(kEngage + 3600);  // the last episode ends the night as it starts
    recorder.ImAwake(kEngage + 3600 + 300);
    EXPECT_EQ(store.nights[0].night.imAwakeAt, kEngage + 3600 + 300);
    EXPECT_TRUE(store.nights[0].episodes[0].imAwake);

    recorder.ImAwake(kEngage + 3600 + NightJournal::kImAwakeAfterEnd + 1);  // too late
    EXPECT_EQ(store.nights[0].night.imAwakeAt, kEngage + 3600 + 300);
}

TEST_F(NightJournalTest, ImAwakeAfterTheUserEndedTheNightIsNotRecordedOnIt) {
    // A test stretch disengaged by hand, then "I'm awake".
    recorder.NightEngaged(kEngage, {});
    recorder.NightDisengaged(kEngage + 5);
    recorder.ImAwake(kEngage + 10);
    // A night with an episode, disengaged by hand a while after it.
    recorder.NightEngaged(kEngage + 60, {});
    recorder.EpisodePlayed(Episode("primary episode"));
    recorder.NightDisengaged(kEngage + 3600 + 600);
    recorder.ImAwake(kEngage + 3600 + 660);
    // "I'm awake" ends a night itself; a second press marks nothing more.
    recorder.NightEngaged(kEngage + 7200, {});
    recorder.ImAwake(kEngage + 7300);
    recorder.NightDisengaged(kEngage + 7300);
    recorder.ImAwake(kEngage + 7400);

    ASSERT_EQ(store.nights.size(), 3u);
    EXPECT_EQ(store.nights[0].night.imAwakeAt, 0);
    EXPECT_EQ(store.nights[1].night.imAwakeAt, 0);
    EXPECT_FALSE(store.nights[1].episodes[0].imAwake);
    EXPECT_EQ(store.nights[2].night.imAwakeAt, kEngage + 7300);
}

TEST_F(NightJournalTest, AnEpisodeOutsideANightAndANullJournalRecordNothing) {
    recorder.EpisodePlayed(Episode("manual episode test"));
    EXPECT_TRUE(store.nights.empty());

    NightJournal none(nullptr, [this](const std::string& text) { told.push_back(text); });
    none.Open("/config/Journal.sqlite");
    none.NightEngaged(kEngage, {});
    none.EpisodePlayed(Episode("primary episode"));
    none.NightDisengaged(kEngage + 60);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(none.CurrentNightId(), 0);
}

// The plan's findings reach the night's record, and the nights are read on the writer thread and
// handed back only through the post, on the recording thread.
TEST(NightJournal, ThePlanIsKeptAndNightsReadOnTheWriterThreadComeBackThroughThePost) {
    FakeJournalStore store;
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    NightJournal recorder(
        &store, [](const std::string&) {},
        [&](std::function<void()> task) {
            const std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(std::move(task));
        });
    recorder.Open("/config/Journal.sqlite");
    NightPlanRecord plan;
    plan.plan = "sleep windows";
    plan.condition = "cued";
    recorder.NightEngaged(kEngage, {}, plan);
    plan.onsetAt = kEngage + 900;
    recorder.NightPlanChanged(plan);
    recorder.NightDisengaged(kEngage + 3600);
    std::vector<JournalNight> read;
    bool handed = false;
    recorder.ReadNights(0, kEngage + 7200, [&](std::vector<JournalNight> nights) {
        read = std::move(nights);
        handed = true;
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::function<void()> task;
    while (!task && std::chrono::steady_clock::now() < deadline) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!posted.empty()) {
                task = posted.front();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(task) << "nothing was posted back";
    EXPECT_FALSE(handed);
    task();
    ASSERT_TRUE(handed);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].night.plan, plan);
    EXPECT_EQ(read[0].night.disengagedAt, kEngage + 3600);
}

TEST_F(NightJournalTest, AnEpisodeRecordedAfterItsNightEndedGoesToThatNight) {
    // The room check records the last episode once it has listened; the episode ended the night
    // as it started.
    recorder.NightEngaged(kEngage, {});
    recorder.NightDisengaged(kEngage + 3600);
    recorder.EpisodePlayed(Episode("subsequent episode (1 of 1)"));  // fired at kEngage + 3600
    ASSERT_EQ(store.nights.size(), 1u);
    ASSERT_EQ(store.nights[0].episodes.size(), 1u);
    recorder.ImAwake(kEngage + 3900);  // it woke the sleeper
    EXPECT_EQ(store.nights[0].night.imAwakeAt, kEngage + 3900);
    EXPECT_TRUE(store.nights[0].episodes[0].imAwake);

    EpisodeRecord later = Episode("manual episode test");
    later.firedAt = kEngage + 4000;
    recorder.EpisodePlayed(later);
    EXPECT_EQ(store.nights[0].episodes.size(), 1u);
}

/*
 * Tests EpisodePlayback, which announces an episode and queues its chime and message sounds
 * through the fakes, reporting missing files and player errors through RecordingOutput. Each test
 * starts with a fixed clock, real chime, message and sound-folder files in a temporary folder, and
 * FakeSounds pointing at those files. Two tests add a real EpisodeScheduler over the same schedule
 * to check how a player error and a simulated episode affect scheduling.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine/episode_playback.h"
#include "core/engine/episode_scheduler.h"
#include "support/engine_fakes.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

const std::string kDate = "Sat Dec 12, 2026 at 11:30pm";

class PlaybackTest : public testing::Test {
protected:
    // The files must exist on disk, because a path the fake hands out that is missing gets
    // reported and beeped.
    PlaybackTest() {
        std::filesystem::create_directories(folder.file("Sounds"));
        WriteFile(chime, "chime");
        WriteFile(message, "message");
        WriteFile(folder.file("Sounds/test.mp3"), "test");
        sounds.chime = chime;
        sounds.message = message;
        playback.SetProgramSoundsFolder(folder.file("Sounds"));
    }

    // Members are built in declaration order: folder must come before the paths made from it, and
    // playback last, as it takes references to the members above.
    TempDir folder;
    const std::string chime = folder.file("bell.mp3");
    const std::string message = folder.file("dream.mp3");
    FakeClock clock{kSaturdayNight};
    Settings settings;
    RecordingOutput output;
    FakeSounds sounds;
    EpisodeSchedule schedule;
    EpisodePlayback playback{clock, settings, output, sounds, schedule};
};

TEST_F(PlaybackTest, ChimeRepetitionsAreNumberedOnlyWhenThereAreSeveral) {
    struct Case {
        int64_t times;
        std::vector<std::string> chimeLines;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {1, {".. playing chime file: " + chime}},
        {3,
         {".. playing chime file (1 of 3): " + chime, ".. playing chime file (2 of 3): " + chime,
          ".. playing chime file (3 of 3): " + chime}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        settings.SetInt(kChimeRepeats, c.times);
        // Output and queue are reset for each case, since the loop shares one fixture.
        output = RecordingOutput{};
        sounds.queued.clear();

        playback.TriggerEpisode("primary episode");

        std::vector<std::string> expected = {"Triggering primary episode on " + kDate + "."};
        expected.insert(expected.end(), c.chimeLines.begin(), c.chimeLines.end());
        expected.push_back(".. playing message file: " + message);
        EXPECT_EQ(output.history, expected);
        // One queued sound for each chime line, plus the message.
        ASSERT_EQ(sounds.queued.size(), c.chimeLines.size() + 1);
        EXPECT_EQ(sounds.queued.back().path, message);
        EXPECT_EQ(output.status.front(), "Triggering primary episode.");
        // The first status is painted at once, before any sound is queued.
        EXPECT_TRUE(output.statusPainted.front());
        EXPECT_EQ(output.LastStatus(), ".. playing message file: " + message);
        // An empty log means no error was reported.
        EXPECT_TRUE(output.log.empty());
        EXPECT_FALSE(schedule.triggering);
    }
}

TEST_F(PlaybackTest, AHugeChimeCountQueuesAtMostTheCap) {
    // The setting is already held to its range, and playback queues no more than MostChimes(),
    // numbering them out of 100.
    settings.SetInt(kChimeRepeats, 1'000'000'000'000);
    playback.TriggerEpisode("primary episode");
    ASSERT_EQ(sounds.queued.size(), EpisodePlayback::MostChimes() + 1);
    EXPECT_EQ(output.history[1], ".. playing chime file (1 of 100): " + chime);
    EXPECT_EQ(sounds.queued.back().path, message);
}

TEST_F(PlaybackTest, VolumesArePercentTimesTen) {
    settings.SetInt(kChimeVolume, 100);
    settings.SetInt(kMessageVolume, 50);
    playback.TriggerEpisode("primary episode");
    // Volumes of 100 and 50 percent queue as 1000 and 500.
    EXPECT_EQ(sounds.queued, (std::vector<QueuedSound>{{chime, 1000}, {message, 500}}));
}

TEST_F(PlaybackTest, AMissingKindIsReportedAndTheOtherStillPlays) {
    // An empty chime path plays as no chime file at all; the error goes to both history and log,
    // and the message is still queued.
    sounds.chime.clear();
    playback.TriggerEpisode("primary episode");
    EXPECT_EQ(output.history[1], "ERROR: No chime file found to play.");
    EXPECT_EQ(output.log, std::vector<std::string>{"ERROR: No chime file found to play."});
    EXPECT_EQ(sounds.queued, (std::vector<QueuedSound>{{message, 1000}}));

    sounds.chime = chime;
    sounds.message.clear();
    output = RecordingOutput{};
    sounds.queued.clear();
    playback.TriggerEpisode("primary episode");
    EXPECT_EQ(output.history.back(), "ERROR: No message file found to play.");
    EXPECT_EQ(output.log, std::vector<std::string>{"ERROR: No message file found to play."});
    EXPECT_EQ(sounds.queued, (std::vector<QueuedSound>{{chime, 1000}}));
}

TEST_F(PlaybackTest, AFileGoneFromDiskBeepsAndIsReportedForEachRepetition) {
    settings.SetInt(kChimeRepeats, 2);
    // The fake still hands out the chime path, but the file is gone, so each of the two
    // repetitions beeps and logs "not found".
    std::filesystem::remove(chime);
    playback.TriggerEpisode("primary episode");

    const std::string notFound = "Sound file not found: '" + chime + "'.";
    EXPECT_EQ(output.beeps, 2);
    EXPECT_EQ(output.log, (std::vector<std::string>{notFound, notFound}));
    EXPECT_EQ(std::count(output.history.begin(), output.history.end(), notFound), 2);
    EXPECT_EQ(sounds.queued, (std::vector<QueuedSound>{{message, 1000}}));
}

TEST_F(PlaybackTest, APlayerErrorIsReportedAndTheEpisodeCountsAndIsNotRepeated) {
    settings.SetInt(kChimeRepeats, 2);
    settings.SetInt(kSubsequentEpisodeCount, 1);
    settings.SetInt(kRandomizationPercent, 0);
    // The fake fails on the chime; with randomization 0, the first episode fires exactly at the
    // default 180 minutes.
    sounds.failingPath = chime;
    RecordingEngaged engaged;
    EpisodeScheduler scheduler(schedule, clock, settings, output, engaged, sounds, playback);
    scheduler.SetEngaged(true);

    clock.Advance(180 * 60);
    scheduler.CheckTriggerEvent();
    const std::string error = "ERROR: 263 - The specified device is not open or is not recognized";
    // One player error for each chime repetition; the failed chime is not queued, but the message
    // is.
    EXPECT_EQ(output.log, (std::vector<std::string>{error, error}));
    EXPECT_EQ(sounds.queued, (std::vector<QueuedSound>{{message, 1000}}));
    EXPECT_FALSE(scheduler.Schedule().triggering);
    EXPECT_EQ(scheduler.Schedule().episodeCount, 1);

    // The next check waits for the subsequent episode instead of starting this one again.
    clock.Advance(5);
    scheduler.CheckTriggerEvent();
    EXPECT_EQ(scheduler.Schedule().episodeCount, 1);
    // Count 1 with one subsequent episode shows 2 of 2, and the wait is 60 minutes less the 5
    // seconds already passed.
    EXPECT_EQ(output.LastStatus(), "59 minutes, 55 seconds until next episode triggers (2 of 2).");
}

TEST_F(PlaybackTest, SoundNamesResolveToFiles) {
    struct Case {
        std::string name;
        std::vector<QueuedSound> queued;
    };
    // A bare name is looked up in the program sounds folder with .mp3 added, a full path is used
    // as it is, and "None" or an empty name plays nothing.
    const std::vector<Case> cases = {
        {"None", {}},
        {"", {}},
        {"test", {{folder.file("Sounds/test.mp3"), 500}}},
        {chime, {{chime, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.queued.clear();
        // The volume passes through unchanged as 500.
        playback.PlaySoundFile(c.name, 500);
        EXPECT_EQ(sounds.queued, c.queued);
    }
    EXPECT_TRUE(output.history.empty());
    EXPECT_EQ(output.beeps, 0);

    playback.PlaySoundFile("no-such-sound", 500);
    // A name that is not found is logged with the path it was resolved to.
    EXPECT_EQ(output.log, std::vector<std::string>{"Sound file not found: '" +
                                                   folder.file("Sounds/no-such-sound.mp3") + "'."});
}

TEST_F(PlaybackTest, SimulatedEpisodeLeavesTheScheduleAlone) {
    RecordingEngaged engaged;
    EpisodeScheduler scheduler(schedule, clock, settings, output, engaged, sounds, playback);
    // A simulated episode plays under its own label and queues chime and message, but leaves
    // engagement, count and target untouched.
    playback.SimulateEpisode();
    EXPECT_EQ(output.history.front(), "Triggering manual episode test on " + kDate + ".");
    EXPECT_EQ(sounds.queued.size(), 2u);
    EXPECT_FALSE(scheduler.Schedule().engaged);
    EXPECT_EQ(scheduler.Schedule().episodeCount, 0);
    EXPECT_EQ(scheduler.Schedule().targetTime, 0);
}

}  // namespace

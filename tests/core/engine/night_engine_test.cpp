#include <gtest/gtest.h>

#include <algorithm>

#include "support/night_fixture.h"

namespace {

// A program folder with one chime and one message, its configuration in a folder of its own.
class NightEngineTest : public testing::Test, protected NightFixture {
protected:
    NightEngineTest() { MakeEngine(); }
};

}  // namespace

TEST_F(NightEngineTest, ANightRunsWithoutAWindow) {
    engine->SetUp();
    Settings& settings = engine->CurrentSettings();
    settings.SetBool(kStartEngaged, true);
    settings.SetInt(kFirstEpisodeMinutes, 1);
    settings.SetInt(kRandomizationPercent, 0);
    settings.SetInt(kSubsequentEpisodeCount, 0);
    EXPECT_FALSE(engine->IsRunningNormally());  // no sound may start before start-up completes

    engine->CompleteStartup();
    EXPECT_TRUE(engine->IsRunningNormally());
    EXPECT_TRUE(view.engaged);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.IntervalMs(), 5000);
    EXPECT_EQ(view.status, "1 minutes until next episode triggers (1 of 1).");

    timer.Advance(60);
    EXPECT_EQ(audio.Lines("play"), std::vector<std::string>{program + "Sounds/Chimes/bell.mp3"});
    ASSERT_TRUE(audio.EndPlaying());
    EXPECT_EQ(audio.Lines("play").back(), program + "Sounds/Messages/dream.mp3");
    // The only episode was played: the night disengages by itself.
    EXPECT_FALSE(view.engaged);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(engine->Scheduler().Schedule().engaged);

    // The box switched on again by the user engages anew.
    engine->Engage(true);
    EXPECT_TRUE(engine->Scheduler().Schedule().engaged);
    EXPECT_TRUE(timer.IsRunning());
}

TEST_F(NightEngineTest, ErrorsReachTheHistoryAndTheLogAndTheEndBannerFollowsTheNight) {
    engine->SetUp();
    engine->CompleteStartup();
    audio.openFailures[program + "Sounds/Chimes/bell.mp3"] =
        DeviceResult::Failure(263, "The file cannot be played");
    engine->Playback().SimulateEpisode();
    EXPECT_NE(std::find(view.history.begin(), view.history.end(),
                        "ERROR: 263 - The file cannot be played"),
              view.history.end());

    engine->RequestExit();
    EXPECT_FALSE(engine->IsRunningNormally());
    engine.reset();
    const std::string log = ReadFile(config + "OperationsLog.txt");
    EXPECT_NE(log.find("] ERROR: 263 - The file cannot be played"), std::string::npos);
    EXPECT_NE(log.rfind("::: [ Program ends on "), std::string::npos);
    EXPECT_GT(log.rfind("::: [ Program ends on "), log.find("ERROR: 263"));
}

// The very first start greets the user with the steps to a first night, once; every start says
// in the status line that the night is not engaged, until it is.
TEST_F(NightEngineTest, TheFirstStartGreetsAndTheStatusLineSaysTheNightIsNotEngaged) {
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        view = {};
        engine->SetUp();
        engine->SettingsFile().LoadSettings();
        engine->CompleteStartup();
        EXPECT_EQ(view.Count("Welcome: set the times in Edit > Edit Options"), first ? 1 : 0);
        EXPECT_EQ(view.status, "Not engaged: tick \"Engage Somnicue\" at bedtime.");
        engine->Engage(true);
        EXPECT_NE(view.status.find("until next episode triggers"), std::string::npos);

        engine->SettingsFile().SaveSettings();
        engine.reset();
        MakeEngine();
    }
}

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "core/engine/night_engine.h"
#include "support/fake_audio.h"
#include "support/fake_clock.h"
#include "support/fake_system_paths.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kSaturdayNight = 1797118200;

// What a window would show.
struct RecordingView : NightView {
    void AddHistoryLine(const std::string& text) override { history.push_back(text); }
    void SetStatusText(const std::string& text, bool) override { status = text; }
    void ShowEngaged(bool on) override { engaged = on; }
    void SetTriggerTimerEnabled(bool on) override { timer = on; }
    void Beep() override { ++beeps; }

    std::vector<std::string> history;
    std::string status;
    bool engaged = false;
    bool timer = false;
    int beeps = 0;
};

// A program folder with one chime and one message, its configuration in a folder of its own.
class NightEngineTest : public testing::Test {
protected:
    NightEngineTest() {
        char cwd[4096];
        previousFolder = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
        std::filesystem::create_directories(program + "Sounds/Chimes");
        std::filesystem::create_directories(program + "Sounds/Messages");
        WriteFile(program + "Sounds/Chimes/bell.mp3", "not really an mp3");
        WriteFile(program + "Sounds/Messages/dream.mp3", "not really an mp3");
        WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
        paths.executable = program + "somnicue";
        engine =
            std::make_unique<NightEngine>(NightServices{paths, audio, messages, autostart, clock});
        engine->SetView(&view);
    }
    ~NightEngineTest() override {
        engine.reset();
        if (chdir(previousFolder.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << previousFolder;
        }
    }

    TempDir dir;
    const std::string program = dir.file("program/");
    const std::string config = dir.file("config/");
    std::string previousFolder;
    FakeSystemPaths paths;
    FakeAudioBackend audio;
    FakeMessages messages;
    FakeAutostart autostart;
    FakeClock clock{kSaturdayNight};
    RecordingView view;
    std::unique_ptr<NightEngine> engine;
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
    EXPECT_TRUE(view.timer);
    EXPECT_EQ(view.status, "1 minutes until next episode triggers (1 of 1).");

    clock.Advance(60);
    engine->CheckTriggerEvent();
    EXPECT_EQ(audio.Lines("play"), std::vector<std::string>{program + "Sounds/Chimes/bell.mp3"});
    ASSERT_TRUE(audio.EndPlaying());
    EXPECT_EQ(audio.Lines("play").back(), program + "Sounds/Messages/dream.mp3");
    // The only episode was played: the night disengages by itself.
    EXPECT_FALSE(view.engaged);
    EXPECT_FALSE(view.timer);
    EXPECT_FALSE(engine->Scheduler().Schedule().engaged);

    // The box switched on again by the user engages anew.
    engine->Engage(true);
    EXPECT_TRUE(engine->Scheduler().Schedule().engaged);
    EXPECT_TRUE(view.timer);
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

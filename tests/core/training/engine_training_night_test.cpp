// A training session on the real night engine: its sounds go the way an episode's go.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/engine/night_engine.h"
#include "core/training/engine_training_night.h"
#include "core/training/training_session.h"
#include "support/fake_audio.h"
#include "support/fake_clock.h"
#include "support/fake_journal_store.h"
#include "support/fake_system_paths.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

namespace {

struct RecordingView : NightView {
    void AddHistoryLine(const std::string& text) override { history.push_back(text); }
    void SetStatusText(const std::string&, bool) override {}
    void ShowEngaged(bool) override {}
    void SetTriggerTimerEnabled(bool) override {}
    void Beep() override {}
    std::vector<std::string> history;
};

// A program folder with one chime, one message and the training's instructions.
class EngineTrainingNightTest : public testing::Test {
protected:
    EngineTrainingNightTest() {
        char cwd[4096];
        previousFolder = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
        for (const char* file : {"Chimes/bell.mp3", "Messages/dream.mp3", "Training/welcome.mp3",
                                 "Training/prompt.mp3", "Training/goodnight.mp3"}) {
            std::filesystem::create_directories(
                std::filesystem::path(program + "Sounds/" + file).parent_path());
            WriteFile(program + "Sounds/" + file, "not really an mp3");
        }
        WriteFile(program + "ConfigDir.ini", "CONFIGDIR=" + config + "\n");
        paths.executable = program + "somnicue";
        engine =
            std::make_unique<NightEngine>(NightServices{paths, audio, messages, autostart, clock});
        engine->SetView(&view);
        engine->SetUp();
        engine->CompleteStartup();
        Settings& settings = engine->CurrentSettings();
        settings.SetInt(kChimeRepeats, 2);
        settings.SetInt(kChimeVolume, 30);
        settings.SetInt(kMessageVolume, 60);
    }
    ~EngineTrainingNightTest() override {
        engine.reset();
        if (chdir(previousFolder.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << previousFolder;
        }
    }

    std::string Sound(const std::string& name) const { return program + "Sounds/" + name; }

    TempDir dir;
    const std::string program = dir.file("program/");
    const std::string config = dir.file("config/");
    std::string previousFolder;
    FakeSystemPaths paths;
    FakeAudioBackend audio;
    FakeMessages messages;
    FakeAutostart autostart;
    FakeClock clock{1797114600};
    RecordingView view;
    FakeJournalStore journal;
    std::unique_ptr<NightEngine> engine;
};

}  // namespace

TEST_F(EngineTrainingNightTest, TheSessionPlaysThroughTheNightsQueueAndEngagingEndsIt) {
    EngineTrainingNight night(*engine);
    TrainingSession session(clock, night.Options(), night, &journal);
    ASSERT_TRUE(session.Start(15));

    // Each sound waits for the one before; the session waits for the queue to be idle.
    const std::vector<std::string> expected = {
        Sound("Training/welcome.mp3"), Sound("Chimes/bell.mp3"),     Sound("Chimes/bell.mp3"),
        Sound("Messages/dream.mp3"),   Sound("Training/prompt.mp3"),
    };
    for (size_t played = 1; played <= expected.size(); ++played) {
        session.Tick();
        ASSERT_EQ(audio.Lines("play").size(), played);
        ASSERT_TRUE(audio.EndPlaying());
    }
    EXPECT_EQ(audio.Lines("play"), expected);
    session.Tick();
    EXPECT_EQ(session.CurrentStep(), TrainingSession::Step::AwaitingConfirmation);
    // The night's volumes, 0..1000 on the device.
    const std::vector<std::string> volumes = audio.Lines("volume");
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), Sound("Chimes/bell.mp3") + " 300"),
              volumes.end());
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), Sound("Training/prompt.mp3") + " 600"),
              volumes.end());
    ASSERT_TRUE(session.Confirm());

    // Engaging the night ends the training and is refused a new one.
    engine->Engage(true);
    session.Tick();
    EXPECT_EQ(session.HowItEnded(), TrainingSession::Ending::NightEngaged);
    ASSERT_EQ(journal.trainings.size(), 1u);
    EXPECT_EQ(journal.trainings[0].roundsConfirmed, 1);
    EXPECT_FALSE(session.Start(15));
}

TEST_F(EngineTrainingNightTest, CancelStopsThePlayingSoundAndAMissingInstructionIsReported) {
    std::filesystem::remove(Sound("Training/welcome.mp3"));
    EngineTrainingNight night(*engine);
    TrainingSession session(clock, night.Options(), night, nullptr);
    ASSERT_TRUE(session.Start(15));
    EXPECT_NE(std::find(view.history.begin(), view.history.end(),
                        "Sound file not found: '" + Sound("Training/welcome.mp3") + "'."),
              view.history.end());

    session.Tick();  // nothing to wait for: the first cue plays
    ASSERT_EQ(audio.Lines("play"), std::vector<std::string>{Sound("Chimes/bell.mp3")});
    session.Cancel();
    EXPECT_EQ(audio.Lines("stop"), std::vector<std::string>{Sound("Chimes/bell.mp3")});
    EXPECT_FALSE(night.SoundsBusy());
    EXPECT_TRUE(engine->Queue().PendingSounds().empty());  // the rest of the cue is dropped
}

// A training session on the real night engine: its sounds go the way an episode's go.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/training/engine_training_night.h"
#include "core/training/training_session.h"
#include "support/fake_journal_store.h"
#include "support/night_fixture.h"

namespace {

// A started program with one chime, one message and the training's instructions.
class EngineTrainingNightTest : public testing::Test, protected NightFixture {
protected:
    EngineTrainingNightTest() {
        for (const char* file :
             {"Training/welcome.mp3", "Training/prompt.mp3", "Training/goodnight.mp3"}) {
            AddSound(file);
        }
        clock.Set(kSaturdayEvening);
        NightServices services = Services();
        services.journal = &journal;  // written on this thread: no writer thread without a post
        StartEngine(services);
        Settings& settings = engine->CurrentSettings();
        settings.SetInt(kChimeRepeats, 2);
        settings.SetInt(kChimeVolume, 30);
        settings.SetInt(kMessageVolume, 60);
    }
    ~EngineTrainingNightTest() override { engine.reset(); }  // before the journal it writes to

    FakeJournalStore journal;
};

}  // namespace

TEST_F(EngineTrainingNightTest, TheSessionPlaysThroughTheNightsQueueAndEngagingEndsIt) {
    EngineTrainingNight night(*engine);
    TrainingSession session(clock, engine->CurrentSettings(), night);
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
    TrainingSession session(clock, engine->CurrentSettings(), night);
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

TEST_F(EngineTrainingNightTest, TheCueIsTheEnabledChimesAndMessagesReadByContent) {
    WriteFile(AddSound("Chimes/gong.mp3"), "another sound");
    engine->Sounds().RefreshSoundLists();
    EngineTrainingNight night(*engine);
    // Waits for the reading thread; the window's thread never does (the session asks only
    // whether it is ready).
    const std::optional<CueFingerprint> cue = night.ReadCue().get();
    EXPECT_EQ(cue, FingerprintCue({{Sound("Chimes/bell.mp3"), Sound("Chimes/gong.mp3")},
                                   {Sound("Messages/dream.mp3")}}));
    EXPECT_NE(cue, FingerprintCue({{Sound("Chimes/bell.mp3")}, {Sound("Messages/dream.mp3")}}));
}

// The night's safety nets: the computer kept awake while engaged, gentle and capped sounds on
// every path, and "I'm awake" ending the night.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/night_fixture.h"

namespace {

struct FakeInhibitor : SleepInhibitor {
    void Take(const std::string& reason, Refusal refused) override {
        ++takes;
        why = reason;
        if (!refusal.empty()) {
            refused(refusal);
            return;
        }
        held = true;
    }
    void Release() override { held = false; }

    std::string refusal;  // Take fails with this when set
    std::string why;
    int takes = 0;
    bool held = false;
};

// A started program with one chime and one message; the first episode is a minute away and is
// the only one.
class NightSafetyTest : public testing::Test, protected NightFixture {
protected:
    NightSafetyTest() {
        NightServices services = Services();
        services.sleep = &inhibitor;
        StartEngine(services, [](Settings& settings) {
            settings.SetInt(kFirstEpisodeMinutes, 1);
            settings.SetInt(kRandomizationPercent, 0);
            settings.SetInt(kSubsequentEpisodeCount, 0);
        });
    }
    ~NightSafetyTest() override { engine.reset(); }  // before the inhibitor it holds

    // Engages and lets the first episode start: its chime plays.
    void StartEpisode() {
        engine->Engage(true);
        clock.Advance(60);
        engine->CheckTriggerEvent();
        ASSERT_NE(audio.PlayingDevice(), nullptr);
    }

    // The highest volume any device was set to since the log was last cleared.
    int LoudestVolume() const {
        int loudest = 0;
        for (const std::string& line : audio.Lines("volume")) {
            loudest = std::max(loudest, std::stoi(line.substr(line.rfind(' ') + 1)));
        }
        return loudest;
    }

    FakeInhibitor inhibitor;
};

}  // namespace

TEST_F(NightSafetyTest, TheComputerIsKeptAwakeWhileEngagedAndLetGoAtDisengageAndExit) {
    EXPECT_FALSE(inhibitor.held);  // started, not engaged
    engine->Engage(true);
    EXPECT_TRUE(inhibitor.held);
    EXPECT_EQ(inhibitor.why, kStayAwakeReason);
    engine->Engage(false);
    EXPECT_FALSE(inhibitor.held);

    engine->Engage(true);
    EXPECT_EQ(inhibitor.takes, 2);
    engine.reset();
    EXPECT_FALSE(inhibitor.held);
}

TEST_F(NightSafetyTest, TheLastEpisodeKeepsTheComputerAwakeUntilItHasPlayedOut) {
    StartEpisode();
    // The only episode started: the night disengaged, but its sounds are still to be heard.
    EXPECT_FALSE(view.engaged);
    EXPECT_TRUE(inhibitor.held);
    ASSERT_TRUE(audio.EndPlaying());  // chime over, the message plays
    EXPECT_EQ(audio.Lines("play").back(), message);
    EXPECT_TRUE(inhibitor.held);
    ASSERT_TRUE(audio.EndPlaying());
    EXPECT_FALSE(inhibitor.held);
    EXPECT_EQ(inhibitor.takes, 1);
}

TEST_F(NightSafetyTest, ARefusalIsToldOnceANightAndTheNightGoesOn) {
    inhibitor.refusal = "no system bus";
    engine->CurrentSettings().SetInt(kSubsequentEpisodeCount, 2);
    StartEpisode();
    EXPECT_TRUE(engine->Scheduler().Schedule().engaged);
    ASSERT_TRUE(audio.EndPlaying());
    ASSERT_TRUE(audio.EndPlaying());
    clock.Advance(3600);
    engine->CheckTriggerEvent();  // the second episode plays all the same
    EXPECT_EQ(view.Count("The computer may sleep and miss the cues"), 1);
    EXPECT_EQ(inhibitor.takes, 1);  // not asked again while the night lasts

    engine->Engage(false);
    engine->Engage(true);  // a new night asks, and tells, again
    EXPECT_EQ(inhibitor.takes, 2);
    EXPECT_EQ(view.Count("The computer may sleep and miss the cues: it could not be kept awake "
                         "(no system bus)."),
              2);
    EXPECT_NE(LogText().find("] The computer may sleep and miss the cues"), std::string::npos);
}

TEST_F(NightSafetyTest, WithTheOptionOffNothingIsHeld) {
    engine->CurrentSettings().SetBool(kKeepAwake, false);
    StartEpisode();
    engine->Engage(true);
    EXPECT_EQ(inhibitor.takes, 0);
    EXPECT_EQ(view.Count("may sleep"), 0);
}

TEST_F(NightSafetyTest, ImAwakeMidEpisodeStopsTheSoundsAndEndsTheNight) {
    engine->CurrentSettings().SetInt(kChimeRepeats, 3);
    engine->CurrentSettings().SetInt(kSubsequentEpisodeCount, 2);
    StartEpisode();
    ASSERT_TRUE(audio.EndPlaying());  // second chime plays, a third and the message wait
    ASSERT_FALSE(engine->Queue().PendingSounds().empty());

    engine->ImAwake();
    EXPECT_EQ(audio.PlayingDevice(), nullptr);
    EXPECT_TRUE(engine->Queue().PendingSounds().empty());
    EXPECT_FALSE(engine->Scheduler().Schedule().engaged);
    EXPECT_FALSE(view.engaged);
    EXPECT_FALSE(engine->TriggerTimerRunning());
    EXPECT_FALSE(inhibitor.held);
    const std::string line =
        "I'm awake: sounds stopped and disengaged for the rest of the night on Sat Dec 12, "
        "2026 at 11:31pm.";
    EXPECT_EQ(view.Count(line), 1);

    // Nothing more this night: the next episode's time passes in silence.
    clock.Advance(3 * 3600);
    engine->CheckTriggerEvent();
    EXPECT_EQ(audio.Lines("play").size(), 2u);
    EXPECT_NE(LogText().find("] " + line), std::string::npos);
}

TEST_F(NightSafetyTest, EverySoundIsHeldToTheCapAndFadesIn) {
    Settings& settings = engine->CurrentSettings();
    settings.SetInt(kFadeInMs, 1500);
    settings.SetInt(kVolumeCap, 30);
    struct Case {
        const char* what;
        int64_t chimePercent;
        int expected;
    };
    for (const Case& c :
         {Case{"loud chime", 100, 300}, Case{"soft chime", 20, 200}, Case{"silent chime", 0, 0}}) {
        audio.log.clear();
        settings.SetInt(kChimeVolume, c.chimePercent);
        engine->Playback().SimulateEpisode();
        EXPECT_EQ(audio.Lines("volume").back(), chime + " " + std::to_string(c.expected)) << c.what;
        EXPECT_LE(LoudestVolume(), 300) << c.what;                  // not even for a moment
        EXPECT_EQ(audio.Lines("fade").front(), " 1500") << c.what;  // set before the open
        engine->Queue().StopAllSounds();
    }

    // The mixer's test sound and the options' previews come the same way.
    audio.log.clear();
    engine->Playback().PlaySoundFile("test", 500);
    EXPECT_EQ(audio.Lines("volume").back(), program + "Sounds/test.mp3 300");
    EXPECT_LE(LoudestVolume(), 300);
}

TEST_F(NightSafetyTest, ByDefaultSoundsStartAtTheirVolumeAtOnce) {
    engine->Playback().SimulateEpisode();
    EXPECT_TRUE(audio.Lines("fade").empty());
    EXPECT_EQ(audio.Lines("volume"), std::vector<std::string>{chime + " 1000"});
}

// The silent lead-in goes to the episode's first sound only, scheduled or simulated; the
// sounds after it, and previews, start at once. 0 (the default) asks for none.
TEST_F(NightSafetyTest, OnlyTheFirstSoundOfAnEpisodeIsLedIn) {
    Settings& settings = engine->CurrentSettings();
    settings.SetInt(kChimeRepeats, 2);
    // Each sound played, with the lead-in its playing open was given ("-" for none).
    auto played = [&] {
        std::vector<std::string> sounds;
        std::string leadIn = "-";
        std::string opened;
        for (const std::string& line : audio.log) {
            if (line.rfind("lead-in ", 0) == 0) {
                leadIn = line.substr(8);
            } else if (line.rfind("open ", 0) == 0) {
                opened = leadIn;
                leadIn = "-";
            } else if (line.rfind("play ", 0) == 0) {
                sounds.push_back(line.substr(5) + " " + opened);
            }
        }
        return sounds;
    };
    auto playAll = [&] {
        for (int i = 0; i < 10 && audio.EndPlaying(); ++i) {
        }
    };
    const std::vector<std::string> plain{chime + " -", chime + " -", message + " -"};
    const std::vector<std::string> ledIn{chime + " 800", chime + " -", message + " -"};

    engine->SimulateEpisode();
    playAll();
    EXPECT_EQ(played(), plain);

    settings.SetInt(kLeadInMs, 800);
    audio.log.clear();
    engine->SimulateEpisode();
    playAll();
    EXPECT_EQ(played(), ledIn);

    audio.log.clear();
    engine->Playback().PlaySoundFile("test", 500);  // a preview is not an episode
    EXPECT_EQ(played(), std::vector<std::string>{program + "Sounds/test.mp3 -"});
    engine->Queue().StopAllSounds();

    audio.log.clear();
    StartEpisode();
    playAll();
    EXPECT_EQ(played(), ledIn);
}

TEST_F(NightSafetyTest, AMissingSoundOutputIsToldAfterEngagingAndBeforeEachEpisode) {
    std::vector<std::string> alarms;
    engine->SetSoundOutputAlarm([&](const std::string& text) { alarms.push_back(text); });
    audio.probeResult = DeviceResult::Failure(2, "Connection refused");
    const std::string line =
        "ERROR: No sound output: tonight's cues will not be heard (Connection refused).";

    engine->Engage(true);
    EXPECT_EQ(audio.probes, 0);  // not within the engage itself, which start-up may run
    engine->CheckTriggerEvent();
    EXPECT_EQ(audio.probes, 1);
    EXPECT_EQ(view.Count(line), 1);
    EXPECT_EQ(view.status, "No sound output: tonight's cues will not be heard.");
    EXPECT_EQ(alarms, std::vector<std::string>{kNoSoundOutputText});
    EXPECT_TRUE(engine->Scheduler().Schedule().engaged);  // the night goes on

    // Before the episode: asked again, told again, and the episode is still tried.
    clock.Advance(60);
    engine->CheckTriggerEvent();
    EXPECT_EQ(audio.probes, 2);
    EXPECT_EQ(view.Count(line), 2);
    EXPECT_EQ(alarms.size(), 2u);
    EXPECT_EQ(audio.Lines("play"), std::vector<std::string>{chime});

    // Back again: the next engage is silent about it.
    audio.probeResult = DeviceResult::Success();
    engine->Engage(true);
    engine->CheckTriggerEvent();
    engine->CheckTriggerEvent();  // once per engage
    EXPECT_EQ(audio.probes, 3);
    EXPECT_EQ(view.Count(line), 2);
    EXPECT_NE(LogText().find("] " + line), std::string::npos);
}

// The output answers later, from the event loop: the episode starts at the answer, after the error
// it tells, and a tick meanwhile neither asks again nor starts a second episode. A night
// disengaged or an engine gone meanwhile takes the answer quietly.
TEST_F(NightSafetyTest, AnEpisodeStartsWhenTheSoundOutputHasAnswered) {
    audio.holdProbes = true;
    const DeviceResult refused = DeviceResult::Failure(2, "Connection refused");
    const std::string line =
        "ERROR: No sound output: tonight's cues will not be heard (Connection refused).";
    engine->Engage(true);
    engine->CheckTriggerEvent();  // the check after engaging
    ASSERT_EQ(audio.heldProbes.size(), 1u);
    audio.heldProbes[0](DeviceResult::Success());

    clock.Advance(60);
    engine->CheckTriggerEvent();
    engine->CheckTriggerEvent();
    ASSERT_EQ(audio.heldProbes.size(), 2u);
    EXPECT_TRUE(audio.Lines("play").empty());
    EXPECT_EQ(view.Count("Triggering"), 0);
    audio.heldProbes[1](refused);
    EXPECT_EQ(audio.Lines("play"), std::vector<std::string>{chime});
    const auto error = std::find(view.history.begin(), view.history.end(), line);
    const auto triggering =
        std::find_if(view.history.begin(), view.history.end(),
                     [](const std::string& text) { return text.rfind("Triggering", 0) == 0; });
    ASSERT_NE(triggering, view.history.end());
    EXPECT_LT(error, triggering);
    EXPECT_EQ(view.Count("Triggering"), 1);

    // Disengaged while the output is asked, before the check after engaging and before an episode.
    for (const int advance : {0, 60}) {
        engine->Engage(true);
        clock.Advance(advance);
        engine->CheckTriggerEvent();
        engine->Engage(false);
        ASSERT_EQ(audio.heldProbes.size(), advance == 0 ? 3u : 4u);
        audio.heldProbes.back()(refused);
    }
    EXPECT_EQ(view.Count(line), 1);
    EXPECT_EQ(view.Count("Triggering"), 1);

    engine->Engage(true);
    engine->CheckTriggerEvent();
    engine.reset();
    audio.heldProbes.back()(refused);
    EXPECT_EQ(view.Count(line), 1);
}

// After "Stop episode and sounds" or "I'm awake" the status line (which the tray's tool tip and
// icon follow) tells the night's state, not the sound that was playing; "I'm awake" with nothing
// to stop writes nothing down.
TEST_F(NightSafetyTest, AfterAStopTheStatusLineShowsTheNightsState) {
    engine->CurrentSettings().SetInt(kSubsequentEpisodeCount, 2);
    const struct {
        const char* name;
        bool engaged;
        bool playing;
        bool imAwake;  // else "Stop episode and sounds"
        const char* status;
        long imAwakeLines;
    } cases[] = {
        {"stop while engaged", true, true, false, "until next episode triggers (2 of 3).", 0},
        {"stop after a test episode", false, true, false, "Sounds stopped. Not engaged.", 0},
        {"I'm awake after a test episode", false, true, true, "Sounds stopped. Not engaged.", 1},
        {"I'm awake while engaged", true, true, true, "Dis-engaged timer.", 1},
        {"I'm awake with nothing to stop", false, false, true,
         "I'm awake: nothing was playing and the timer is not engaged.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.history.clear();
        if (c.engaged) {
            StartEpisode();
        } else if (c.playing) {
            engine->SimulateEpisode();
            ASSERT_NE(audio.PlayingDevice(), nullptr);
        }
        if (!c.engaged) {  // (engaged, the countdown follows the episode at once)
            ASSERT_EQ(view.status.rfind(".. playing", 0) == 0, c.playing) << view.status;
        }

        c.imAwake ? engine->ImAwake() : engine->StopSounds();
        EXPECT_EQ(audio.PlayingDevice(), nullptr);
        EXPECT_NE(view.status.find(c.status), std::string::npos) << view.status;
        EXPECT_EQ(view.Count("I'm awake: sounds stopped"), c.imAwakeLines);
        EXPECT_EQ(view.Count("I'm awake"), c.imAwake ? 1 : 0);  // an event of the night
        EXPECT_EQ(engine->Scheduler().Schedule().engaged, c.engaged && !c.imAwake);
        engine->Engage(false);
        view.status.clear();
    }
}

// Sounds that play out by themselves leave the night's real state behind them, not the last
// ".. playing" line, and the view stops showing sounds as playing (the tray's icon). A night's
// episode is followed by its countdown at once, which stands.
TEST_F(NightSafetyTest, WhenTheSoundsPlayOutTheStatusLineShowsTheNightsState) {
    engine->CurrentSettings().SetInt(kSubsequentEpisodeCount, 2);
    engine->CurrentSettings().SetInt(kChimeRepeats, 2);
    for (const bool engaged : {false, true}) {
        SCOPED_TRACE(engaged);
        view.soundsEnded = 0;
        if (engaged) {
            StartEpisode();
        } else {
            engine->SimulateEpisode();
        }
        const std::string during = view.status;
        ASSERT_TRUE(audio.EndPlaying());  // the first chime
        ASSERT_TRUE(audio.EndPlaying());  // the second chime: the message still waits
        EXPECT_EQ(view.status, during);
        EXPECT_EQ(view.soundsEnded, 0);
        ASSERT_TRUE(audio.EndPlaying());  // the message
        EXPECT_FALSE(engine->Queue().IsSoundPlaying());
        EXPECT_EQ(view.soundsEnded, 1);
        EXPECT_EQ(view.status, engaged ? during : "Sounds finished. Not engaged.");
        EXPECT_NE(view.status.find(engaged ? "until next episode" : "Not engaged"),
                  std::string::npos);
        engine->Engage(false);
    }
}

// Did the cue sound in the room: the rule on the microphone's levels, the check around each
// cue, and the night engine's use of it, with a fake microphone.
#include "core/engine/room_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fake_journal_store.h"
#include "support/journal_night_fixture.h"

namespace {

// Readings every 50 ms from -1 s to `untilMs` around a cue at 0 ms: the room's level `before`,
// then the cue's `during` from `riseAtMs` on.
std::vector<RoomLevel> Levels(double before, double during, int64_t riseAtMs = 50,
                              int64_t untilMs = 500) {
    std::vector<RoomLevel> levels;
    for (int64_t at = -1000; at <= untilMs; at += 50) {
        levels.push_back({at, at >= riseAtMs ? during : before});
    }
    return levels;
}

// A microphone whose readings the test gives, on a clock the test sets.
class FakeRoomListener : public RoomListener {
public:
    void Start(Levels levels, Failure failure) override {
        ++starts;
        if (!fails.empty()) {
            failure(fails);
            return;
        }
        listening = true;
        levels_ = std::move(levels);
        failure_ = std::move(failure);
    }
    void Stop() override { listening = false; }
    bool Listening() const override { return listening; }
    int64_t NowMs() const override { return nowMs; }

    // Readings of `db` every 50 ms up to `untilMs`, the clock following. Called through copies,
    // as the real listener does: a receiver may start the listener anew.
    void Hear(double db, int64_t untilMs) {
        for (; nowMs < untilMs && listening; nowMs += 50) {
            const Levels levels = levels_;
            levels({nowMs + 50, db});
        }
    }
    void Fail(const std::string& why) {
        listening = false;
        const Failure failure = failure_;
        failure(why);
    }

    int starts = 0;
    bool listening = false;
    int64_t nowMs = 100000;
    std::string fails;  // Start fails at once with it

private:
    Levels levels_;
    Failure failure_;
};

class RoomCheckTest : public testing::Test {
protected:
    EpisodeRecord Episode() {
        EpisodeRecord episode;
        episode.label = "primary episode";
        episode.chime = "/bell.mp3";
        return episode;
    }

    FakeRoomListener microphone;
    bool enabled = true;
    std::vector<EpisodeRecord> recorded;
    std::vector<std::string> reported, logged, alarms;
    RoomCheck check{&microphone, RoomCheck::Hooks{
                                     [this] { return enabled; },
                                     [this](EpisodeRecord e) { recorded.push_back(std::move(e)); },
                                     [this](const std::string& t) { reported.push_back(t); },
                                     [this](const std::string& t) { logged.push_back(t); },
                                     [this](const std::string& t) { alarms.push_back(t); },
                                 }};
};

}  // namespace

TEST(RoomLevels, TheCueIsHeardWhenTheRoomRisesSixDecibelsWithinHalfASecond) {
    const double silence = -std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<RoomLevel> levels;
        RoomVerdict verdict;
        double before;
        double during;
    };
    const Case cases[] = {
        {"a quiet room, a clear cue", Levels(-60, -25), RoomVerdict::Heard, -60, -25},
        {"exactly 6 dB", Levels(-50, -44), RoomVerdict::Heard, -50, -44},
        {"just under 6 dB", Levels(-50, -44.01), RoomVerdict::NotHeard, -50, -44.01},
        {"the rise at the window's end", Levels(-60, -25, 500), RoomVerdict::Heard, -60, -25},
        {"the rise after the window", Levels(-60, -25, 550, 1500), RoomVerdict::NotHeard, -60, -60},
        {"a muted output", Levels(-62, -61), RoomVerdict::NotHeard, -62, -61},
        // A dead input: no real microphone reads digital zero, in the room or under a cue.
        {"digital silence throughout", Levels(silence, silence), RoomVerdict::NoMicrophone,
         kSilenceDb, kSilenceDb},
        {"a level stuck at -100 dB", Levels(kSilenceDb, kSilenceDb), RoomVerdict::NoMicrophone,
         kSilenceDb, kSilenceDb},
        {"digital silence before, the cue", Levels(silence, -40), RoomVerdict::Heard, kSilenceDb,
         -40},
        {"a loud room drowning the cue", Levels(-20, -18), RoomVerdict::NotHeard, -20, -18},
        {"nothing before the cue",
         {{100, -25}, {200, -25}},
         RoomVerdict::NoMicrophone,
         kSilenceDb,
         kSilenceDb},
        {"nothing within the window",
         {{-500, -60}, {-100, -60}, {900, -20}},
         RoomVerdict::NoMicrophone,
         kSilenceDb,
         kSilenceDb},
        {"no microphone at all", {}, RoomVerdict::NoMicrophone, kSilenceDb, kSilenceDb},
    };
    for (const Case& c : cases) {
        const RoomJudgement judged = JudgeRoomLevels(c.levels, 0);
        EXPECT_EQ(judged.verdict, c.verdict) << c.what;
        EXPECT_NEAR(judged.before, c.before, 1e-9) << c.what;
        EXPECT_NEAR(judged.during, c.during, 1e-9) << c.what;
    }
    // The second before is a mean of power, so one loud moment in it counts for its share.
    std::vector<RoomLevel> knock = Levels(-60, -25);
    knock[10].db = -20;  // at -500 ms: one reading of the 20 in (-1000, 0]
    const RoomJudgement judged = JudgeRoomLevels(knock, 0);
    EXPECT_NEAR(judged.before, 10 * std::log10((19 * 1e-6 + 1e-2) / 20), 1e-9);
    EXPECT_EQ(judged.verdict, RoomVerdict::Heard);
    // A cue that fades in over 3 s is listened for until half a second after its fade-in.
    EXPECT_EQ(JudgeRoomLevels(Levels(-51, -30, 3500, 4000), 0, 3000).verdict, RoomVerdict::Heard);
    EXPECT_EQ(JudgeRoomLevels(Levels(-51, -30, 3550, 4000), 0, 3000).verdict,
              RoomVerdict::NotHeard);
    EXPECT_STREQ(RoomVerdictText(RoomVerdict::Heard), "heard in the room");
    EXPECT_STREQ(RoomVerdictText(RoomVerdict::NotHeard), "not heard in the room");
}

TEST_F(RoomCheckTest, TheMicrophoneListensAroundTheCueOnlyAndTheEpisodeIsJudged) {
    check.EpisodeDueSoon();
    ASSERT_TRUE(microphone.listening);
    microphone.Hear(-55, 105000);                     // the seconds before the cue
    ASSERT_TRUE(check.CueQueued(Episode(), 200, 0));  // the lead-in: the cue starts 200 ms later
    microphone.Hear(-55, 105200);
    microphone.Hear(-30, 105650);
    EXPECT_TRUE(recorded.empty());  // not before the window has passed
    microphone.Hear(-30, 105800);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_FALSE(microphone.listening);
    EXPECT_EQ(recorded[0].roomCheck, "heard in the room");
    EXPECT_DOUBLE_EQ(recorded[0].roomLevelBefore, -55);
    EXPECT_DOUBLE_EQ(recorded[0].roomLevelDuring, -30);
    EXPECT_EQ(logged, std::vector<std::string>{"Room check, primary episode: heard in the room "
                                               "(the room at -55.0 dB before the cue, -30.0 dB "
                                               "during it)."});
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(alarms.empty());

    // A muted output: the room stays as it was.
    check.EpisodeDueSoon();
    microphone.Hear(-55, 110000);
    check.CueQueued(Episode(), 0, 0);
    microphone.Hear(-54, 110600);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].roomCheck, "not heard in the room");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0],
              "Room check, primary episode: not heard in the room (the room at -55.0 dB before the "
              "cue, -54.0 dB during it): check the speaker, its volume and the sound output.");
    EXPECT_EQ(alarms, std::vector<std::string>{"The cue was not heard in the room."});
}

TEST_F(RoomCheckTest, WithoutAMicrophoneTheHistoryHearsOfItOnceANight) {
    microphone.fails = "the microphone cannot be opened: no such device";
    for (int i = 0; i < 2; ++i) {
        check.EpisodeDueSoon();
        ASSERT_TRUE(check.CueQueued(Episode(), 0, 0));
    }
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].roomCheck, "no microphone");
    EXPECT_EQ(reported, std::vector<std::string>{"Room check, primary episode: no microphone (the "
                                                 "microphone cannot be opened: no such device)."});
    EXPECT_EQ(logged, reported);  // the second one in the log only
    EXPECT_TRUE(alarms.empty());
    check.NightEngaged();
    check.CueQueued(Episode(), 0, 0);
    EXPECT_EQ(reported.size(), 2u);

    // A microphone that fails while the cue is listened for, and one that goes quiet.
    microphone.fails.clear();
    check.EpisodeDueSoon();
    microphone.Hear(-50, microphone.nowMs + 1500);
    check.CueQueued(Episode(), 0, 0);
    microphone.Fail("the microphone failed: unplugged");
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[3].roomCheck, "no microphone");
    EXPECT_EQ(logged.back(),
              "Room check, primary episode: no microphone (the microphone failed: "
              "unplugged).");
    check.EpisodeDueSoon();
    microphone.Hear(-50, microphone.nowMs + 1500);
    check.CueQueued(Episode(), 0, 0);
    check.Check();
    EXPECT_EQ(recorded.size(), 4u);  // still within its time
    microphone.nowMs += 3000;
    check.Check();
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(recorded[4].roomCheck, "no microphone");
    // Gone quiet after the night ended, when no trigger check comes: the next engage judges it.
    check.EpisodeDueSoon();
    microphone.Hear(-50, microphone.nowMs + 1500);
    check.CueQueued(Episode(), 0, 0);
    check.NightEngaged();
    EXPECT_EQ(recorded.size(), 6u);
    EXPECT_FALSE(microphone.listening);
}

// A microphone that is there but hears only digital zero (no input, so GStreamer reads a silent
// stand-in, or one muted): the room cannot be judged, so no "not heard" and no alarm, told once.
TEST_F(RoomCheckTest, AMicrophoneThatReadsDigitalSilenceIsNoMicrophone) {
    const double zero = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < 2; ++i) {
        check.EpisodeDueSoon();
        microphone.Hear(zero, microphone.nowMs + 1500);
        ASSERT_TRUE(check.CueQueued(Episode(), 0, 0));
        microphone.Hear(zero, microphone.nowMs + 600);
    }
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].roomCheck, "no microphone");
    EXPECT_EQ(reported,
              std::vector<std::string>{"Room check, primary episode: no microphone (the microphone "
                                       "gives only silence: none is connected, or it is muted)."});
    EXPECT_EQ(logged, reported);
    EXPECT_TRUE(alarms.empty());
}

TEST_F(RoomCheckTest, WithTheOptionOffNothingListensAndTheCallerRecords) {
    enabled = false;
    check.EpisodeDueSoon();
    EXPECT_FALSE(check.CueQueued(Episode(), 0, 0));
    EXPECT_EQ(microphone.starts, 0);
    EXPECT_TRUE(recorded.empty());
    // The end of the program judges a cue still listened for.
    enabled = true;
    check.EpisodeDueSoon();
    microphone.Hear(-50, microphone.nowMs + 1200);
    check.CueQueued(Episode(), 0, 0);
    check.Finish();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].roomCheck, "no microphone");
    EXPECT_FALSE(microphone.listening);
}

// A test episode: no check comes before it, so it waits for the room's second before it plays,
// and its verdict is told but kept out of the journal.
TEST_F(RoomCheckTest, ATestEpisodeWaitsForASecondOfTheRoomAndIsToldNotRecorded) {
    int played = 0;
    const auto playTest = [&] {
        ++played;
        EpisodeRecord episode = Episode();
        episode.label = "manual episode test";
        check.CueQueued(episode, 0, 0, false);
    };
    check.BeforeTestCue(playTest);
    ASSERT_TRUE(microphone.listening);
    check.BeforeTestCue(playTest);  // asked again while it waits: still one
    microphone.Hear(-55, microphone.nowMs + 900);
    EXPECT_EQ(played, 0);
    microphone.Hear(-55, microphone.nowMs + 200);
    ASSERT_EQ(played, 1);
    microphone.Hear(-20, microphone.nowMs + 600);
    EXPECT_TRUE(recorded.empty());
    EXPECT_FALSE(microphone.listening);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("Room check, manual episode test: heard in the room (the room at "
                              "-55.0 dB",
                              0),
              0u)
        << logged[0];

    // Not heard: told as a night's episode is, with the balloon.
    check.BeforeTestCue(playTest);
    microphone.Hear(-55, microphone.nowMs + 1100);
    microphone.Hear(-55, microphone.nowMs + 600);
    EXPECT_EQ(played, 2);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].rfind("Room check, manual episode test: not heard in the room", 0), 0u);
    EXPECT_EQ(alarms, std::vector<std::string>{"The cue was not heard in the room."});
    EXPECT_TRUE(recorded.empty());
}

// What keeps a test episode from waiting: the option off, a microphone that fails, nothing to
// play; stopping the sounds drops it, and a night's cue takes its place.
TEST_F(RoomCheckTest, ATestEpisodeNeverWaitsOnAMicrophoneThatCannotHearIt) {
    int played = 0;
    bool sounds = true;
    const auto playTest = [&] {
        ++played;
        if (sounds) {
            check.CueQueued(Episode(), 0, 0, false);
        }
    };
    enabled = false;
    check.BeforeTestCue(playTest);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(microphone.starts, 0);

    enabled = true;
    microphone.fails = "the microphone cannot be opened: no such device";
    check.BeforeTestCue(playTest);
    EXPECT_EQ(played, 2);
    EXPECT_EQ(reported, std::vector<std::string>{"Room check, primary episode: no microphone (the "
                                                 "microphone cannot be opened: no such device)."});
    microphone.fails.clear();

    check.BeforeTestCue(playTest);  // fails while it waits
    microphone.Hear(-50, microphone.nowMs + 300);
    microphone.Fail("the microphone failed: unplugged");
    EXPECT_EQ(played, 3);
    // It opens again for the cue, too late for the second before.
    microphone.Hear(-20, microphone.nowMs + 600);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(),
              "Room check, primary episode: no microphone (the microphone was not open in time for "
              "the cue).");

    sounds = false;  // no chime, no message: nothing to listen for
    check.BeforeTestCue(playTest);
    microphone.Hear(-50, microphone.nowMs + 1100);
    EXPECT_EQ(played, 4);
    EXPECT_FALSE(microphone.listening);

    check.BeforeTestCue(playTest);
    check.CancelTestCue();
    EXPECT_FALSE(microphone.listening);
    microphone.listening = true;  // whatever comes now plays nothing
    microphone.Hear(-50, microphone.nowMs + 1100);
    EXPECT_EQ(played, 4);

    microphone.listening = false;
    check.BeforeTestCue(playTest);
    check.EpisodeDueSoon();
    microphone.Hear(-50, microphone.nowMs + 500);
    check.CueQueued(Episode(), 0, 0);  // the night's episode, before the test's second was heard
    microphone.Hear(-50, microphone.nowMs + 1500);
    EXPECT_EQ(played, 4);
    ASSERT_EQ(recorded.size(), 1u);  // the night's only: the tests' are not journalled
    EXPECT_EQ(recorded[0].roomCheck, "not heard in the room");
    check.BeforeTestCue(playTest);  // and the next test is not held up by the one dropped
    EXPECT_TRUE(microphone.listening);
}

namespace {

class NightRoomCheckTest : public JournalNightTest {
protected:
    ~NightRoomCheckTest() override { engine.reset(); }

    FakeJournalStore store;
    FakeRoomListener microphone;
};

}  // namespace

TEST_F(NightRoomCheckTest,
       TheMicrophoneOpensAtTheCheckBeforeEachEpisodeAndTheJournalGetsTheVerdict) {
    NightServices services = Services();
    services.journal = &store;
    services.room = &microphone;
    StartEngine(services, [](Settings& settings) {
        settings.SetInt(kFirstEpisodeMinutes, 1);
        settings.SetInt(kSubsequentMinutes, 1);
        settings.SetInt(kRandomizationPercent, 0);
        settings.SetInt(kSubsequentEpisodeCount, 1);
        settings.SetBool(kListenForCue, true);
    });
    std::vector<std::string> alarms;
    engine->SetSoundOutputAlarm([&](const std::string& text) { alarms.push_back(text); });
    engine->Engage(true);
    // The episode is due a minute after the engage and fires at the check at 60 s: the
    // microphone opens at the one before.
    for (int seconds = 5; seconds <= 55; seconds += 5) {
        clock.Advance(5);
        engine->CheckTriggerEvent();
        ASSERT_EQ(microphone.listening, seconds == 55) << "at " << seconds << " s";
    }
    microphone.Hear(-60, microphone.nowMs + 5000);
    clock.Advance(5);
    engine->CheckTriggerEvent();  // the primary episode
    ASSERT_NE(audio.PlayingDevice(), nullptr);
    EXPECT_TRUE(store.nights.at(0).episodes.empty());  // until it is judged
    microphone.Hear(-60, microphone.nowMs + 600);
    ASSERT_EQ(store.nights[0].episodes.size(), 1u);
    EXPECT_EQ(store.nights[0].episodes[0].roomCheck, "not heard in the room");
    EXPECT_EQ(view.Count("not heard in the room"), 1);
    EXPECT_EQ(alarms, std::vector<std::string>{"The cue was not heard in the room."});

    // The last episode ends the night as it starts; its verdict still goes to that night.
    ASSERT_TRUE(audio.EndPlaying());
    ASSERT_TRUE(audio.EndPlaying());
    for (int checks = 0; checks < 11; ++checks) {
        clock.Advance(5);
        engine->CheckTriggerEvent();
    }
    microphone.Hear(-60, microphone.nowMs + 5000);
    clock.Advance(5);
    engine->CheckTriggerEvent();
    EXPECT_FALSE(engine->Engaged());
    microphone.Hear(-20, microphone.nowMs + 600);
    ASSERT_EQ(store.nights.size(), 1u);
    ASSERT_EQ(store.nights[0].episodes.size(), 2u);
    EXPECT_EQ(store.nights[0].episodes[1].label, "subsequent episode (1 of 1)");
    EXPECT_EQ(store.nights[0].episodes[1].roomCheck, "heard in the room");
}

// A night whose first episode is due at once fires it at the first trigger check: the microphone
// opens at the engage, the only moment before it.
TEST_F(NightRoomCheckTest, AFirstEpisodeDueAtOnceIsListenedForFromTheEngage) {
    NightServices services = Services();
    services.journal = &store;
    services.room = &microphone;
    StartEngine(services, [](Settings& settings) {
        settings.SetInt(kFirstEpisodeMinutes, 0);
        settings.SetInt(kRandomizationPercent, 0);
        settings.SetBool(kListenForCue, true);
    });
    engine->Engage(true);
    ASSERT_TRUE(microphone.listening);
    microphone.Hear(-60, microphone.nowMs + 5000);
    clock.Advance(5);
    engine->CheckTriggerEvent();
    ASSERT_NE(audio.PlayingDevice(), nullptr);
    microphone.Hear(-20, microphone.nowMs + 600);
    ASSERT_EQ(store.nights.size(), 1u);
    ASSERT_EQ(store.nights[0].episodes.size(), 1u);
    EXPECT_EQ(store.nights[0].episodes[0].roomCheck, "heard in the room");
}

// A cue that fades in is quiet at first: the microphone listens until the fade-in is over.
TEST_F(NightRoomCheckTest, ACueThatFadesInIsListenedForToTheEndOfItsFade) {
    NightServices services = Services();
    services.journal = &store;
    services.room = &microphone;
    StartEngine(services, [](Settings& settings) {
        settings.SetInt(kFirstEpisodeMinutes, 0);
        settings.SetBool(kListenForCue, true);
        settings.SetInt(kFadeInMs, 3000);
    });
    engine->Engage(true);
    microphone.Hear(-51, microphone.nowMs + 5000);
    clock.Advance(5);
    engine->CheckTriggerEvent();
    ASSERT_NE(audio.PlayingDevice(), nullptr);
    microphone.Hear(-51, microphone.nowMs + 2000);  // the first two seconds of the fade
    EXPECT_TRUE(microphone.listening);
    microphone.Hear(-30, microphone.nowMs + 1600);
    EXPECT_FALSE(microphone.listening);
    ASSERT_EQ(store.nights.size(), 1u);
    ASSERT_EQ(store.nights[0].episodes.size(), 1u);
    EXPECT_EQ(store.nights[0].episodes[0].roomCheck, "heard in the room");
    EXPECT_DOUBLE_EQ(store.nights[0].episodes[0].roomLevelDuring, -30);
}

// "Simulate/test episode" with the option on: the room is heard before the sounds start, the
// verdict is told in the history and the balloon, and the journal keeps no episode of it.
TEST_F(NightRoomCheckTest, ATestEpisodeIsListenedForAsANightsEpisode) {
    NightServices services = Services();
    services.journal = &store;
    services.room = &microphone;
    StartEngine(services, [](Settings& settings) { settings.SetBool(kListenForCue, true); });
    std::vector<std::string> alarms;
    engine->SetSoundOutputAlarm([&](const std::string& text) { alarms.push_back(text); });

    engine->SimulateEpisode();
    ASSERT_TRUE(microphone.listening);
    EXPECT_EQ(audio.PlayingDevice(), nullptr);  // the room's second first
    microphone.Hear(-60, microphone.nowMs + 1100);
    ASSERT_NE(audio.PlayingDevice(), nullptr);
    EXPECT_EQ(audio.Lines("play").back(), chime);
    microphone.Hear(-60, microphone.nowMs + 600);
    EXPECT_FALSE(microphone.listening);
    EXPECT_EQ(view.Count("Room check, manual episode test: not heard in the room"), 1);
    EXPECT_EQ(alarms, std::vector<std::string>{"The cue was not heard in the room."});
    EXPECT_TRUE(store.nights.empty());

    // Stopped while it waits: nothing plays, the microphone closes.
    ASSERT_TRUE(audio.EndPlaying());
    ASSERT_TRUE(audio.EndPlaying());
    engine->SimulateEpisode();
    ASSERT_TRUE(microphone.listening);
    engine->StopSounds();
    EXPECT_FALSE(microphone.listening);
    microphone.listening = true;
    microphone.Hear(-60, microphone.nowMs + 1100);
    EXPECT_EQ(audio.PlayingDevice(), nullptr);
}

// Episodes 0 minutes apart: the second fires at the check after the first, with no check before
// it to open the microphone. The microphone works; it was opened late, and the history says so.
TEST_F(NightRoomCheckTest, ACueWithNoCheckBeforeItBlamesTheLateStartNotTheMicrophone) {
    NightServices services = Services();
    services.journal = &store;
    services.room = &microphone;
    StartEngine(services, [](Settings& settings) {
        settings.SetInt(kFirstEpisodeMinutes, 0);
        settings.SetInt(kSubsequentMinutes, 0);
        settings.SetInt(kRandomizationPercent, 0);
        settings.SetInt(kSubsequentEpisodeCount, 1);
        settings.SetBool(kListenForCue, true);
    });
    engine->Engage(true);
    microphone.Hear(-60, microphone.nowMs + 5000);
    clock.Advance(5);
    engine->CheckTriggerEvent();  // the primary episode
    microphone.Hear(-20, microphone.nowMs + 600);
    ASSERT_TRUE(audio.EndPlaying());
    ASSERT_TRUE(audio.EndPlaying());
    clock.Advance(5);
    engine->CheckTriggerEvent();  // the subsequent one
    ASSERT_TRUE(microphone.listening);
    microphone.Hear(-20, microphone.nowMs + 600);
    ASSERT_EQ(store.nights.size(), 1u);
    ASSERT_EQ(store.nights[0].episodes.size(), 2u);
    EXPECT_EQ(store.nights[0].episodes[1].roomCheck, "no microphone");
    EXPECT_EQ(view.Count("Room check, subsequent episode (1 of 1): no microphone (the microphone "
                         "was not open in time for the cue)."),
              1)
        << testing::PrintToString(view.history);
}

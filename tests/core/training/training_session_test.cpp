// The pre-sleep training session stepped with a fixed clock and a fake night.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/training/training_session.h"
#include "support/engine_fakes.h"
#include "support/fake_clock.h"
#include "support/fake_training_night.h"

namespace {

using Step = TrainingSession::Step;

class TrainingSessionTest : public testing::Test {
protected:
    TrainingSessionTest() {
        settings.SetInt(kChimeRepeats, 2);
        settings.SetInt(kChimeVolume, 40);
        settings.SetInt(kMessageVolume, 70);
    }

    // Lets `seconds` pass in quarter-second ticks, as the window's timer does; what plays ends
    // `endSoundsAt` seconds in (never when negative).
    void Pass(int64_t seconds, int64_t endSoundsAt = -1) {
        for (int64_t s = 1; s <= seconds; ++s) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                session.Tick();
            }
            clock.Advance(1);
            if (s == endSoundsAt) {
                night.playing.clear();
            }
        }
        session.Tick();
    }
    // Ends what plays and lets the session see it.
    void EndSounds() {
        night.playing.clear();
        session.Tick();
    }

    FakeClock clock{kSaturdayEvening};
    Settings settings;
    FakeTrainingNight night;
    TrainingSession session{clock, settings, night};
};

const QueuedSound kWelcome{"Training/welcome", 700};
const QueuedSound kPrompt{"Training/prompt", 700};
const QueuedSound kGoodnight{"Training/goodnight", 700};
const QueuedSound kChime{"/sounds/Chimes/bell.mp3", 400};
const QueuedSound kMessage{"/sounds/Messages/dream.mp3", 700};

}  // namespace

TEST_F(TrainingSessionTest, ARoundPlaysCueAndPromptEachAfterTheSoundsBeforeHaveEnded) {
    ASSERT_TRUE(session.Start(15));
    EXPECT_EQ(night.TakeAsked(), std::vector<QueuedSound>{kWelcome});
    EXPECT_FALSE(session.Start(15));  // one session at a time

    Pass(20);  // the opening instruction still plays
    EXPECT_EQ(session.CurrentStep(), Step::Opening);
    EXPECT_TRUE(night.asked.empty());

    EndSounds();
    EXPECT_EQ(session.CurrentStep(), Step::Cue);
    // The night's chime as often as an episode plays it, then its message, at the night's volumes.
    EXPECT_EQ(night.TakeAsked(), (std::vector<QueuedSound>{kChime, kChime, kMessage}));
    EXPECT_EQ(session.Record().roundsPlayed, 1);
    EXPECT_FALSE(session.Confirm());  // too early: the prompt has not played yet

    Pass(5);
    EXPECT_EQ(session.CurrentStep(), Step::Cue);
    EndSounds();
    EXPECT_EQ(session.CurrentStep(), Step::Prompt);
    EXPECT_EQ(night.TakeAsked(), std::vector<QueuedSound>{kPrompt});
    EXPECT_FALSE(session.Confirm());

    EndSounds();
    EXPECT_EQ(session.CurrentStep(), Step::AwaitingConfirmation);
    EXPECT_TRUE(session.Confirm());
    EXPECT_FALSE(session.Confirm());  // one confirmation per round
    EXPECT_EQ(session.CurrentStep(), Step::Pause);
    EXPECT_EQ(session.Record().roundsConfirmed, 1);

    Pass(TrainingSession::kPauseSeconds - 1);
    EXPECT_EQ(session.CurrentStep(), Step::Pause);
    EXPECT_TRUE(night.asked.empty());
    Pass(1);
    EXPECT_EQ(session.CurrentStep(), Step::Cue);
    EXPECT_EQ(night.TakeAsked(), (std::vector<QueuedSound>{kChime, kChime, kMessage}));
    EXPECT_EQ(session.Record().roundsPlayed, 2);
    EXPECT_TRUE(night.trainings.empty());  // written at the end only
}

TEST_F(TrainingSessionTest, ARoundNotConfirmedInTimeCountsAsUnconfirmedAndTheSessionGoesOn) {
    session.Start(15);
    EndSounds();  // opening
    EndSounds();  // cue
    EndSounds();  // prompt
    ASSERT_EQ(session.CurrentStep(), Step::AwaitingConfirmation);
    Pass(TrainingSession::kConfirmSeconds - 1);
    EXPECT_EQ(session.CurrentStep(), Step::AwaitingConfirmation);
    Pass(1);
    EXPECT_EQ(session.CurrentStep(), Step::Pause);
    EXPECT_FALSE(session.Confirm());  // a late key counts for nothing
    EXPECT_EQ(session.Record().roundsPlayed, 1);
    EXPECT_EQ(session.Record().roundsConfirmed, 0);
}

TEST_F(TrainingSessionTest, WhatIsNotEnabledIsLeftOutOfTheCue) {
    struct Case {
        const char* what;
        std::string chime;
        std::string message;
        int64_t chimeTimes;
        std::vector<QueuedSound> cue;
    };
    for (const Case& c : {
             Case{"no chime enabled", "", kMessage.path, 2, {kMessage}},
             Case{"chime set to play 0 times", kChime.path, kMessage.path, 0, {kMessage}},
             Case{"no message enabled", kChime.path, "", 1, {kChime}},
             Case{"nothing enabled", "", "", 3, {}},
         }) {
        SCOPED_TRACE(c.what);
        FakeTrainingNight sparse;
        sparse.chime = c.chime;
        sparse.message = c.message;
        settings.SetInt(kChimeRepeats, c.chimeTimes);
        TrainingSession alone(clock, settings, sparse);
        alone.Start(15);
        sparse.playing.clear();
        sparse.TakeAsked();
        alone.Tick();
        EXPECT_EQ(sparse.TakeAsked(), c.cue);
        // With nothing to wait for, the prompt follows at the next tick.
        sparse.playing.clear();
        alone.Tick();
        EXPECT_EQ(alone.CurrentStep(), Step::Prompt);
    }
}

TEST_F(TrainingSessionTest, ThePlannedLengthEndsTheSessionAfterTheRoundUnderWay) {
    // Opening 30 s; each round: cue 10 s, prompt 5 s, confirmed after 5 s, then the 30 s pause.
    // Rounds start at 30, 80, ..., 280 s; the sixth is confirmed at 300 s, when the five planned
    // minutes have passed: the closing instruction follows at once, without a pause.
    session.Start(5);
    Pass(30, 30);
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(session.CurrentStep(), Step::Cue);
        Pass(10, 10);
        ASSERT_EQ(session.CurrentStep(), Step::Prompt);
        Pass(5, 5);
        ASSERT_EQ(session.CurrentStep(), Step::AwaitingConfirmation);
        Pass(5);
        ASSERT_TRUE(session.Confirm());
        if (round < 6) {
            Pass(TrainingSession::kPauseSeconds);
        }
    }
    EXPECT_EQ(clock.Now() - kSaturdayEvening, 300);
    EXPECT_EQ(session.CurrentStep(), Step::Closing);
    EXPECT_EQ(night.asked.back(), kGoodnight);
    Pass(10);
    EXPECT_EQ(session.CurrentStep(), Step::Closing);  // until the good night has been said
    EndSounds();
    EXPECT_EQ(session.CurrentStep(), Step::Finished);
    EXPECT_EQ(session.HowItEnded(), TrainingSession::Ending::Completed);

    ASSERT_EQ(night.trainings.size(), 1u);
    const TrainingRecord& written = night.trainings[0];
    EXPECT_EQ(written.startedAt, kSaturdayEvening);
    EXPECT_EQ(written.endedAt, kSaturdayEvening + 310);
    EXPECT_EQ(written.plannedMinutes, 5);
    EXPECT_EQ(written.roundsPlayed, 6);
    EXPECT_EQ(written.roundsConfirmed, 6);
    EXPECT_TRUE(written.completed);
    EXPECT_EQ(written.cue, night.cue);  // read as the session started

    // A round without a confirmation waits its full minute; the plan is checked after the pause.
    night.cue.reset();  // a sound that cannot be read: the cue is not known
    session.Start(5);
    int rounds = 0;
    while (session.Running() && rounds < 100) {
        EndSounds();
        if (session.CurrentStep() == Step::AwaitingConfirmation) {
            ++rounds;
            Pass(TrainingSession::kConfirmSeconds + TrainingSession::kPauseSeconds);
        }
    }
    EXPECT_EQ(rounds, 4);  // starting at 0, 90, 180 and 270 s
    EXPECT_FALSE(night.trainings.back().cue.has_value());
    EXPECT_EQ(night.trainings.back().roundsConfirmed, 0);
    EXPECT_TRUE(night.trainings.back().completed);
}

TEST_F(TrainingSessionTest, ThePlannedLengthIsHeldToFiveToTwentyMinutes) {
    for (const auto& [asked, planned] :
         std::vector<std::pair<int64_t, int64_t>>{{1, 5}, {5, 5}, {12, 12}, {20, 20}, {90, 20}}) {
        SCOPED_TRACE(asked);
        ASSERT_TRUE(session.Start(asked));
        EXPECT_EQ(session.Record().plannedMinutes, planned);
        session.Cancel();
    }
}

TEST_F(TrainingSessionTest, CancelStopsTheSoundsAtOnceAndWritesTheSessionDown) {
    struct Case {
        const char* what;
        int soundSteps;  // steps whose sounds end before the cancel
        bool confirmFirstRound;
        Step cancelledIn;
        int64_t played;
        int64_t confirmed;
        bool completed;
    };
    for (const Case& c : {
             Case{"during the opening", 0, false, Step::Opening, 0, 0, false},
             Case{"during the prompt", 2, false, Step::Prompt, 1, 0, false},
             Case{"awaiting the confirmation", 3, false, Step::AwaitingConfirmation, 1, 0, false},
             Case{"in the pause", 3, true, Step::Pause, 1, 1, false},
         }) {
        SCOPED_TRACE(c.what);
        FakeTrainingNight fresh;
        TrainingSession one(clock, settings, fresh);
        one.Start(15);
        for (int i = 0; i < c.soundSteps; ++i) {
            fresh.playing.clear();
            one.Tick();
        }
        if (c.confirmFirstRound) {
            one.Confirm();
        }
        ASSERT_EQ(one.CurrentStep(), c.cancelledIn);
        const size_t asked = fresh.asked.size();
        clock.Advance(7);
        one.Cancel();
        EXPECT_EQ(fresh.stops, 1);
        EXPECT_TRUE(fresh.playing.empty());
        EXPECT_EQ(one.CurrentStep(), Step::Finished);
        EXPECT_EQ(one.HowItEnded(), TrainingSession::Ending::Cancelled);
        ASSERT_EQ(fresh.trainings.size(), 1u);
        EXPECT_EQ(fresh.trainings[0].roundsPlayed, c.played);
        EXPECT_EQ(fresh.trainings[0].roundsConfirmed, c.confirmed);
        EXPECT_EQ(fresh.trainings[0].completed, c.completed);
        EXPECT_EQ(fresh.trainings[0].endedAt, clock.Now());

        // A finished session stays finished: nothing more plays, nothing more is written.
        clock.Advance(TrainingSession::kPauseSeconds + 1);
        one.Tick();
        EXPECT_FALSE(one.Confirm());
        one.Cancel();
        EXPECT_EQ(fresh.asked.size(), asked);
        EXPECT_EQ(fresh.stops, 1);
        EXPECT_EQ(fresh.trainings.size(), 1u);
    }
}

TEST_F(TrainingSessionTest, ACancelDuringTheClosingInstructionStillCountsAsCompleted) {
    session.Start(5);
    while (session.CurrentStep() != Step::Closing && clock.Now() < kSaturdayEvening + 3600) {
        EndSounds();
        session.Confirm();
        Pass(TrainingSession::kPauseSeconds);
    }
    ASSERT_EQ(session.CurrentStep(), Step::Closing);
    session.Cancel();
    EXPECT_EQ(night.stops, 1);
    ASSERT_EQ(night.trainings.size(), 1u);
    EXPECT_TRUE(night.trainings[0].completed);
}

TEST_F(TrainingSessionTest, TrainingIsForTheTimeBeforeTheNightIsEngaged) {
    night.engaged = true;
    EXPECT_FALSE(session.Start(15));
    EXPECT_FALSE(session.Running());
    EXPECT_TRUE(night.asked.empty());

    night.engaged = false;
    ASSERT_TRUE(session.Start(15));
    EndSounds();
    ASSERT_EQ(session.CurrentStep(), Step::Cue);
    night.engaged = true;  // the user engages the night from the window or the tray
    session.Tick();
    EXPECT_EQ(night.stops, 1);
    EXPECT_TRUE(night.playing.empty());
    EXPECT_EQ(session.HowItEnded(), TrainingSession::Ending::NightEngaged);
    ASSERT_EQ(night.trainings.size(), 1u);
    EXPECT_FALSE(night.trainings[0].completed);
    EXPECT_EQ(night.trainings[0].roundsPlayed, 1);
}

// The wake-back-to-bed practice: one round without the instructions, while the night is engaged.
TEST_F(TrainingSessionTest, APracticeIsOneRoundOfTheCueThatTheEngagedNightDoesNotEnd) {
    int ended = 0;
    session.SetEndedHook([&] { ++ended; });
    night.engaged = true;
    ASSERT_TRUE(session.StartPractice(10));
    EXPECT_TRUE(session.Practice());
    EXPECT_EQ(night.TakeAsked(), (std::vector<QueuedSound>{kChime, kChime, kMessage}));
    EXPECT_FALSE(session.StartPractice(10));  // one at a time
    EXPECT_FALSE(session.Start(15));
    EndSounds();
    EXPECT_EQ(night.TakeAsked(), std::vector<QueuedSound>{kPrompt});
    EndSounds();
    ASSERT_EQ(session.CurrentStep(), Step::AwaitingConfirmation);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(session.Confirm());
    // The round is the whole practice: no pause, no closing instruction.
    EXPECT_EQ(session.CurrentStep(), Step::Finished);
    EXPECT_EQ(session.HowItEnded(), TrainingSession::Ending::Completed);
    EXPECT_TRUE(session.Record().completed);
    EXPECT_EQ(session.Record().endedAt, kSaturdayEvening);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(night.asked.empty());
    EXPECT_EQ(night.stops, 0);
    EXPECT_TRUE(night.trainings.empty());  // the night keeps its practice

    struct Case {
        const char* what;
        std::function<void(TrainingSession&, FakeTrainingNight&)> end;
        TrainingSession::Ending ending;
        bool completed;
        int64_t endedAfter;
        int stops;
    };
    const auto tick = [&](TrainingSession& one, int64_t seconds) {
        for (int64_t s = 0; s < seconds; ++s) {
            clock.Advance(1);
            one.Tick();
        }
    };
    for (const Case& c : {
             Case{"the confirmation not given",
                  [&](TrainingSession&one, FakeTrainingNight&sounds) {
                      for (int step = 0; step < 2; ++step) {
                          sounds.playing.clear();
                          one.Tick();
                      }
                      tick(one, TrainingSession::kConfirmSeconds);
                  },
                  TrainingSession::Ending::Completed, true, TrainingSession::kConfirmSeconds, 0},
             Case{"cancelled",
                  [&](TrainingSession&one, FakeTrainingNight&) {
                      tick(one, 3);
                      one.Cancel();
                  },
                  TrainingSession::Ending::Cancelled, false, 3, 1},
             Case{"the cue never ends",
                  [&](TrainingSession&one, FakeTrainingNight&) { tick(one, 10 * 60 + 30); },
                  TrainingSession::Ending::TimeUp, false, 10 * 60, 1},
         }) {
        SCOPED_TRACE(c.what);
        FakeTrainingNight sounds;
        sounds.engaged = true;
        TrainingSession one(clock, settings, sounds);
        int endings = 0;
        one.SetEndedHook([&] { ++endings; });
        const int64_t start = clock.Now();
        ASSERT_TRUE(one.StartPractice(10));
        c.end(one, sounds);
        EXPECT_EQ(one.CurrentStep(), Step::Finished);
        EXPECT_EQ(one.HowItEnded(), c.ending);
        EXPECT_EQ(one.Record().completed, c.completed);
        EXPECT_EQ(one.Record().endedAt, start + c.endedAfter);
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(sounds.stops, c.stops);
        EXPECT_TRUE(sounds.playing.empty());
        EXPECT_TRUE(sounds.trainings.empty());
    }

    // A training after a practice is a training again, and is written down.
    night.engaged = false;
    ASSERT_TRUE(session.Start(5));
    EXPECT_FALSE(session.Practice());
    session.Cancel();
    EXPECT_EQ(night.trainings.size(), 1u);
    EXPECT_EQ(ended, 2);
}

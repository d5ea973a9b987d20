// The night plans on the engine with a fake clock: reply tones find sleep onset, the cues come in
// the late REM windows, the volume steps up, and fair nights leave the cues out unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/engine/countdown_text.h"
#include "core/engine/night_cues.h"
#include "core/util/time_text.h"
#include "support/fake_journal_store.h"
#include "support/night_fixture.h"

namespace {

constexpr int64_t kAll = std::numeric_limits<int64_t>::max();
constexpr int kToneVolume = 100;  // 10 % on the queue's scale
constexpr int kCueVolume = 500;   // 50 %

// Every text the night shows: the history and each status line (the tray's tool tip).
struct ShownTexts : RecordingNightView {
    void SetStatusText(const std::string& text, bool paintNow) override {
        RecordingNightView::SetStatusText(text, paintNow);
        statuses.push_back(text);
    }
    std::vector<std::string> statuses;
};

// A sound as the device was asked to play it.
struct Heard {
    int64_t at;
    std::string path;
    int volume;
};

class NightPlanEngineTest : public testing::Test, protected NightFixture {
protected:
    NightPlanEngineTest() {
        std::filesystem::create_directories(config);
        AddSound("ReplyTone/tone.mp3");
    }
    ~NightPlanEngineTest() override { engine.reset(); }  // before the store it writes to

    // Starts the program with the sleep-windows plan (three episodes), then `prepare`.
    void Start(const std::function<void(Settings&)>& prepare = {}) {
        NightServices services = Services();
        services.journal = &store;
        std::mt19937 generator(7);
        services.random = [generator](int low, int high) mutable {
            return std::uniform_int_distribution<int>(low, high)(generator);
        };
        StartEngine(services, [&](Settings& settings) {
            settings.SetInt(kNightPlan, kPlanSleepWindows);
            settings.SetInt(kSubsequentEpisodeCount, 2);
            settings.SetInt(kChimeVolume, 50);
            settings.SetInt(kMessageVolume, 50);
            settings.SetInt(kReplyToneVolume, 10);
            if (prepare) {
                prepare(settings);
            }
        });
        engine->SetView(&shown);
    }

    // Runs the night second by second for at most `seconds` or until it disengages, playing each
    // sound out as it starts. The sleeper answers tone n (from 1) a few seconds after it when
    // `answers(n)` says so.
    void Run(int64_t seconds, const std::function<bool(int)>& answers) {
        for (int64_t i = 0; i < seconds && engine->Engaged(); ++i) {
            timer.Advance(1);
            Collect(answers);
        }
    }
    void Collect(const std::function<bool(int)>& answers) {
        do {
            CollectStarted(answers);
        } while (audio.EndPlaying());
    }
    void CollectStarted(const std::function<bool(int)>& answers) {
        for (; seen_ < audio.log.size(); ++seen_) {
            const std::string& line = audio.log[seen_];
            if (line.rfind("volume ", 0) != 0) {
                continue;
            }
            const size_t space = line.rfind(' ');
            const Heard sound{clock.Now(), line.substr(7, space - 7),
                              std::stoi(line.substr(space))};
            heard.push_back(sound);
            if (sound.volume == kToneVolume && answers(static_cast<int>(Tones().size()))) {
                clock.Advance(3);
                engine->SleeperReplied();
            }
        }
    }
    std::vector<Heard> Sounds(int volume) const {
        std::vector<Heard> found;
        for (const Heard& sound : heard) {
            if (sound.volume == volume) {
                found.push_back(sound);
            }
        }
        return found;
    }
    std::vector<Heard> Tones() const { return Sounds(kToneVolume); }
    std::vector<Heard> Chimes(int volume = kCueVolume) const {
        std::vector<Heard> found;
        for (const Heard& sound : Sounds(volume)) {
            if (sound.path == chime) {
                found.push_back(sound);
            }
        }
        return found;
    }
    const JournalNight& Night(size_t index = 0) const { return store.nights.at(index); }

    const std::string replyTone = Sound("ReplyTone/tone.mp3");
    FakeJournalStore store;
    ShownTexts shown;
    std::vector<Heard> heard;
    size_t seen_ = 0;
};

// Whether `time` is the nominal time within the window's jitter and the 5-second check.
::testing::AssertionResult NearWindow(int64_t time, int64_t nominal) {
    if (time >= nominal - 600 && time <= nominal + 605) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << time - nominal << " s from the window";
}

}  // namespace

TEST_F(NightPlanEngineTest, OnsetIsTheFirstOfTwoMissedTonesAndTheCuesFollowInTheWindows) {
    Start();
    engine->Engage(true);
    EXPECT_EQ(shown.status, "Finding sleep onset: answer the soft tones with any key while awake.");
    Run(12 * 3600, [](int tone) { return tone <= 2; });

    // Tones 3 and 4 went unanswered: onset is the third, and no tone plays after the fourth.
    const std::vector<Heard> tones = Tones();
    ASSERT_EQ(tones.size(), 4u);
    EXPECT_EQ(tones[0].at, kSaturdayNight + 600);
    for (size_t i = 1; i < tones.size(); ++i) {
        EXPECT_GE(tones[i].at - tones[i - 1].at, 120);
        EXPECT_LE(tones[i].at - tones[i - 1].at, 250);
    }
    const int64_t onset = tones[2].at;
    EXPECT_EQ(shown.Count("Sleep onset at " + DateText(onset, false, true) +
                          ": the first reply tone not answered."),
              1);

    // Three episodes, chime then message, at onset + 6 h and two 90-minute steps.
    const std::vector<Heard> chimes = Chimes();
    ASSERT_EQ(chimes.size(), 3u);
    ASSERT_EQ(Sounds(kCueVolume).size(), 6u);
    for (size_t i = 0; i < chimes.size(); ++i) {
        EXPECT_TRUE(NearWindow(chimes[i].at, onset + 6 * 3600 + static_cast<int64_t>(i) * 5400))
            << "window " << i + 1;
    }
    EXPECT_FALSE(engine->Engaged());  // the last episode ended the night

    ASSERT_EQ(store.nights.size(), 1u);
    EXPECT_EQ(Night().night.plan.plan, "sleep windows");
    EXPECT_EQ(Night().night.plan.condition, "");
    EXPECT_EQ(Night().night.plan.onsetAt, onset);
    EXPECT_FALSE(Night().night.plan.onsetFallback);
    ASSERT_EQ(Night().episodes.size(), 3u);
    EXPECT_EQ(Night().episodes[2].label, "subsequent episode (2 of 2)");
    for (const EpisodeRecord& episode : Night().episodes) {
        EXPECT_LE(episode.firedAt - episode.dueAt, 5);
        EXPECT_GE(episode.firedAt, episode.dueAt);
    }
}

// The reply tone is a sound of its own: staying awake is never paired with a cue.
TEST_F(NightPlanEngineTest, ReplyTonesPlayTheirOwnSoundAndNeverACue) {
    Start();
    engine->Engage(true);
    Run(12 * 3600, [](int tone) { return tone <= 2; });

    ASSERT_EQ(Tones().size(), 4u);
    ASSERT_EQ(Sounds(kCueVolume).size(), 6u);
    for (const Heard& sound : heard) {
        if (sound.volume == kToneVolume) {
            EXPECT_EQ(sound.path, replyTone);
        } else {
            EXPECT_NE(sound.path, replyTone);
        }
    }
}

TEST_F(NightPlanEngineTest, WithoutItsFileTheReplyToneIsTheNightsChimeAndTheLogSaysSoOnce) {
    std::filesystem::remove(replyTone);
    Start();
    engine->Engage(true);
    Run(12 * 3600, [](int tone) { return tone <= 2; });

    ASSERT_EQ(Tones().size(), 4u);
    for (const Heard& sound : Tones()) {
        EXPECT_EQ(sound.path, chime);
    }
    EXPECT_EQ(Chimes().size(), 3u);
    const std::string log = LogText();
    const std::string told = "Reply tone not found: '" + replyTone + "'";
    const size_t first = log.find(told);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(told, first + 1), std::string::npos) << log;
}

TEST_F(NightPlanEngineTest, TheCountdownNamesTheNextWindow) {
    Start([](Settings& settings) { settings.SetBool(kHideCountdown, false); });
    engine->Engage(true);
    Run(3 * 3600, [](int tone) { return tone <= 1; });
    EXPECT_NE(shown.status.find(" until late REM window 1 of 3."), std::string::npos)
        << shown.status;
    engine->CurrentSettings().SetBool(kHideCountdown, true);
    Run(10, [](int) { return false; });
    EXPECT_EQ(shown.status, "Waiting for late REM window 1 of 3.");
}

TEST_F(NightPlanEngineTest, NoOnsetWithinNinetyMinutesIsTakenAtTheLastAnswer) {
    Start([](Settings& settings) { settings.SetInt(kReplyToneDelayMinutes, 1); });
    engine->Engage(true);
    EXPECT_EQ(shown.Count("Soft reply tones start in 1 minute: answer them with any key"), 1);
    Run(8 * 3600, [](int) { return true; });

    // Every tone answered: the sleeper was awake until the last answer, 3 s after the last tone.
    ASSERT_FALSE(Tones().empty());
    for (const Heard& tone : Tones()) {
        EXPECT_LT(tone.at, kSaturdayNight + 90 * 60);
    }
    const int64_t onset = Tones().back().at + 3;
    EXPECT_GT(onset, kSaturdayNight + 80 * 60);
    const std::string told =
        "No sleep onset found within 1 hour, 30 minutes of engaging: onset "
        "taken as " +
        DateText(onset, false, true) + ", " + SpanText(onset - kSaturdayNight) + " after engaging.";
    EXPECT_EQ(shown.Count(told), 1);
    EXPECT_EQ(Night().night.plan.onsetAt, onset);
    EXPECT_TRUE(Night().night.plan.onsetFallback);
    ASSERT_FALSE(Chimes().empty());
    EXPECT_TRUE(NearWindow(Chimes()[0].at, onset + 6 * 3600));
    EXPECT_NE(LogText().find(told), std::string::npos);
}

TEST_F(NightPlanEngineTest, ATakenReplyShowsInTheStatusLineUntilTheNextTone) {
    Start();
    engine->Engage(true);
    Run(610, [](int tone) { return tone == 1; });  // the first tone at 10 minutes, answered
    ASSERT_EQ(Tones().size(), 1u);
    const std::string finding =
        "Finding sleep onset: answer the soft tones with any key while awake.";
    EXPECT_EQ(shown.status, "Reply taken at 11:40:03pm. " + finding);
    Run(240, [](int tone) { return tone == 1; });
    ASSERT_GE(Tones().size(), 2u);
    EXPECT_EQ(shown.status, finding);
}

namespace {

// A night with wake back to bed: the alarm comes 5 h after sleep onset.
class WakeBackToBedTest : public NightPlanEngineTest {
protected:
    using Step = TrainingSession::Step;

    // Starts the night, where the sleeper answers two tones and then sleeps, and runs it to the
    // alarm, whose first sound is left playing. Answers the onset.
    int64_t RunToTheAlarm() {
        AddSound("Training/prompt.mp3");
        Start([](Settings& settings) {
            settings.SetBool(kWakeBackToBed, true);
            settings.SetInt(kWakeBackToBedMinutes, 360);
        });
        engine->Engage(true);
        Run(6 * 3600, [](int tone) { return tone <= 2; });
        EXPECT_TRUE(Chimes().empty());  // the alarm is not yet due
        for (int i = 0; i < 3600 && !engine->Practice().Running(); ++i) {
            timer.Advance(1);
            CollectStarted(kNoAnswer);
        }
        EXPECT_TRUE(engine->Practice().Running());
        return Tones().at(2).at;
    }
    // Plays each sound out and runs the night until the practice reaches `step` or has ended.
    void RunPracticeTo(Step step) {
        Collect(kNoAnswer);
        for (int i = 0;
             i < 3600 && engine->Practice().Running() && engine->Practice().CurrentStep() != step;
             ++i) {
            Run(1, kNoAnswer);
        }
    }

    static bool kNoAnswer(int) { return false; }
};

}  // namespace

TEST_F(WakeBackToBedTest, ThePracticeIsATrainingRoundThenOnsetIsFoundAgainAndCuesFollowIt) {
    const int64_t onset = RunToTheAlarm();
    // The alarm plays the training's round: the night's chime and message at their volumes,
    // then the prompt to do a reality check.
    const int64_t alarm = clock.Now();
    EXPECT_GE(alarm, onset + 360 * 60);
    EXPECT_LE(alarm, onset + 360 * 60 + 5);
    EXPECT_EQ(shown.Count("Wake back to bed on " + DateText(alarm, false, true)), 1);
    EXPECT_EQ(shown.status, "Practice round: do the reality check when asked, then sleep again.");
    const size_t practiceStart = heard.size() - 1;
    RunPracticeTo(Step::AwaitingConfirmation);
    ASSERT_EQ(engine->Practice().CurrentStep(), Step::AwaitingConfirmation);
    std::vector<std::string> round;
    for (size_t i = practiceStart; i < heard.size(); ++i) {
        round.push_back(heard[i].path + " " + std::to_string(heard[i].volume));
    }
    EXPECT_EQ(round, (std::vector<std::string>{chime + " 500", message + " 500",
                                               Sound("Training/prompt.mp3") + " 500"}));
    EXPECT_EQ(heard[practiceStart].at, alarm);
    const size_t tonesBefore = Tones().size();
    EXPECT_EQ(tonesBefore, 4u);  // no tone during the practice

    EXPECT_TRUE(engine->SleeperReplied());  // any key confirms the round
    const int64_t practiceEnd = clock.Now();
    EXPECT_FALSE(engine->Practice().Running());
    // The sleeper answers the first tone after the practice and misses the next two.
    Run(3 * 3600, [&](int tone) { return tone == static_cast<int>(tonesBefore) + 1; });
    const std::vector<Heard> tones = Tones();
    ASSERT_GE(tones.size(), tonesBefore + 3);
    const int64_t secondOnset = tones[tonesBefore + 1].at;
    ASSERT_GE(Chimes().size(), 2u);
    EXPECT_GE(Chimes()[1].at, secondOnset + 600);
    EXPECT_LE(Chimes()[1].at, secondOnset + 605);

    const NightPlanRecord& plan = Night().night.plan;
    EXPECT_EQ(plan.onsetAt, onset);
    EXPECT_EQ(plan.alarmAt, alarm);
    EXPECT_EQ(plan.practiceEndedAt, practiceEnd);
    EXPECT_EQ(plan.secondOnsetAt, secondOnset);
    EXPECT_FALSE(plan.secondOnsetFallback);
    EXPECT_EQ(shown.Count("From the end of the practice to sleep onset: "), 1);
    EXPECT_TRUE(store.trainings.empty());  // the night keeps the practice, not the trainings
}

// "I'm awake" at the alarm ends the night, and with it the practice it started.
TEST_F(WakeBackToBedTest, DisengagingCancelsThePractice) {
    RunToTheAlarm();
    engine->ImAwake();
    EXPECT_FALSE(engine->Engaged());
    EXPECT_FALSE(engine->Practice().Running());
    EXPECT_EQ(engine->Practice().HowItEnded(), TrainingSession::Ending::Cancelled);
    EXPECT_EQ(audio.PlayingDevice(), nullptr);
    EXPECT_EQ(shown.Count("Practice round ended"), 0);  // the night has nothing to go on to
    EXPECT_EQ(Night().night.plan.practiceEndedAt, 0);
}

namespace {

enum class PracticeEnd { Confirmed, NotConfirmed, Cancelled, TimeUp };
struct PracticeEnding {
    PracticeEnd end;
    const char* how;  // as the history tells it
};
void PrintTo(const PracticeEnding& ending, std::ostream* out) {
    *out << ending.how;
}

class PracticeEndingTest : public WakeBackToBedTest,
                           public testing::WithParamInterface<PracticeEnding> {
protected:
    // Ends the practice as the case says; answers when it ended.
    int64_t EndPractice() {
        switch (GetParam().end) {
            case PracticeEnd::Confirmed:
                RunPracticeTo(Step::AwaitingConfirmation);
                timer.Advance(20);
                engine->SleeperReplied();
                return clock.Now();
            case PracticeEnd::NotConfirmed: {
                RunPracticeTo(Step::AwaitingConfirmation);
                const int64_t waitFrom = clock.Now();
                RunPracticeTo(Step::Finished);
                return waitFrom + TrainingSession::kConfirmSeconds;
            }
            case PracticeEnd::Cancelled:
                timer.Advance(7);
                engine->Practice().Cancel();  // the dialog's Cancel or close button
                EXPECT_EQ(audio.PlayingDevice(), nullptr);
                return clock.Now();
            case PracticeEnd::TimeUp: {
                // The chime never ends: the round waits for it until the practice's time is over.
                const int64_t alarm = clock.Now();
                timer.Advance(NightPlanRunner::kPracticeMinutes * 60 - 1);
                EXPECT_TRUE(engine->Practice().Running());
                timer.Advance(1);
                EXPECT_EQ(audio.PlayingDevice(), nullptr);
                return alarm + NightPlanRunner::kPracticeMinutes * 60;
            }
        }
        return 0;
    }
};

std::string PracticeEndingName(const testing::TestParamInfo<PracticeEnding>& info) {
    switch (info.param.end) {
        case PracticeEnd::Confirmed:
            return "Confirmed";
        case PracticeEnd::NotConfirmed:
            return "NotConfirmed";
        case PracticeEnd::Cancelled:
            return "Cancelled";
        case PracticeEnd::TimeUp:
            break;
    }
    return "TimeUp";
}

}  // namespace

// However the round ends, the night stays engaged and the reply tones start from that moment.
TEST_P(PracticeEndingTest, TheNightGoesOnFromTheEndOfThePractice) {
    RunToTheAlarm();
    const int64_t alarm = clock.Now();
    EXPECT_EQ(Chimes().at(0).at, alarm);

    const int64_t end = EndPractice();
    EXPECT_FALSE(engine->Practice().Running());
    EXPECT_TRUE(engine->Engaged());
    EXPECT_EQ(Tones().size(), 4u);  // none during the practice
    EXPECT_EQ(Night().night.plan.alarmAt, alarm);
    EXPECT_EQ(Night().night.plan.practiceEndedAt, end);
    EXPECT_EQ(shown.Count("Practice round ended on " + DateText(end, false, true) + " (" +
                          GetParam().how + "): soft reply tones find sleep onset again."),
              1);

    // The search for sleep onset starts at the end: the first tone two minutes later.
    Run(130, kNoAnswer);
    ASSERT_EQ(Tones().size(), 5u);
    EXPECT_GE(Tones()[4].at, end + 120);
    EXPECT_LE(Tones()[4].at, end + 125);
    EXPECT_TRUE(engine->Engaged());
}

INSTANTIATE_TEST_SUITE_P(
    WakeBackToBed, PracticeEndingTest,
    testing::Values(PracticeEnding{PracticeEnd::Confirmed, "the round confirmed"},
                    PracticeEnding{PracticeEnd::NotConfirmed, "the round not confirmed"},
                    PracticeEnding{PracticeEnd::Cancelled, "cancelled"},
                    PracticeEnding{PracticeEnd::TimeUp, "its 10 minutes over"}),
    PracticeEndingName);

TEST_F(NightPlanEngineTest, TheTimerPlanPlaysNoToneAndRecordsAPlainNight) {
    Start([](Settings& settings) {
        settings.SetInt(kNightPlan, kPlanTimer);
        settings.SetInt(kFirstEpisodeMinutes, 30);
        settings.SetInt(kRandomizationPercent, 0);
        settings.SetInt(kSubsequentEpisodeCount, 0);
    });
    engine->Engage(true);
    EXPECT_EQ(engine->SleeperReplied(), false);
    Run(3600, [](int) { return true; });
    ASSERT_EQ(heard.size(), 2u);  // the episode's chime and message, nothing else
    EXPECT_EQ(heard[0].at, kSaturdayNight + 30 * 60);
    EXPECT_EQ(Night().night.plan, NightPlanRecord{});
    EXPECT_EQ(Night().episodes.at(0).levelSteps, 0);
    EXPECT_EQ(Night().episodes.at(0).chimeVolume, 50);
    EXPECT_EQ(shown.Count("cue level"), 0);
}

TEST_F(NightPlanEngineTest, TheVolumeStepsUpToTheCapAndAWakingCueLowersTheNextNight) {
    const auto timerNight = [](Settings& settings) {
        settings.SetInt(kNightPlan, kPlanTimer);
        settings.SetInt(kFirstEpisodeMinutes, 1);
        settings.SetInt(kSubsequentMinutes, 1);
        settings.SetInt(kRandomizationPercent, 0);
        settings.SetInt(kSubsequentEpisodeCount, 3);
        settings.SetInt(kChimeVolume, 40);
        settings.SetInt(kMessageVolume, 30);
        settings.SetInt(kVolumeCap, 60);
        settings.SetBool(kStepUpCueVolume, true);
    };
    Start(timerNight);
    engine->Engage(true);
    Run(3600, [](int) { return false; });
    ASSERT_EQ(Night().episodes.size(), 4u);
    std::vector<int64_t> chimeVolumes;
    std::vector<int64_t> steps;
    for (const EpisodeRecord& episode : Night().episodes) {
        chimeVolumes.push_back(episode.chimeVolume);
        steps.push_back(episode.levelSteps);
    }
    // 40 % a step louder is 57 %; the next step would be 80 %, held at the cap of 60 %.
    EXPECT_EQ(chimeVolumes, (std::vector<int64_t>{40, 57, 60, 60}));
    EXPECT_EQ(steps, (std::vector<int64_t>{0, 1, 2, 2}));
    EXPECT_EQ(Night().episodes[1].messageVolume, 42);
    EXPECT_EQ(shown.Count(".. cue level +1 steps of 3 dB (chime 57%, message 42%)"), 1);

    // The next night: "I'm awake" two minutes after its first cue.
    engine->Engage(true);
    Run(62, [](int) { return false; });
    clock.Advance(120);
    engine->ImAwake();
    ASSERT_EQ(store.nights.size(), 2u);
    EXPECT_EQ(Night(1).episodes.at(0).levelSteps, 0);  // each night starts at its start
    // The night after starts two steps lower: 40 % less 6 dB.
    engine->Engage(true);
    Run(61, [](int) { return false; });
    ASSERT_EQ(store.nights.size(), 3u);
    ASSERT_EQ(Night(2).episodes.size(), 1u);
    EXPECT_EQ(Night(2).episodes[0].levelSteps, -2);
    EXPECT_EQ(Night(2).episodes[0].chimeVolume, 20);
    // That night's cue woke no one: the night after starts at the calibrated volume again.
    engine->Engage(false);
    engine->Engage(true);
    Run(61, [](int) { return false; });
    ASSERT_EQ(store.nights.size(), 4u);
    ASSERT_EQ(Night(3).episodes.size(), 1u);
    EXPECT_EQ(Night(3).episodes[0].levelSteps, 0);
    EXPECT_EQ(Night(3).episodes[0].chimeVolume, 40);
}

TEST(CueStartOffset, FollowsTheLatestNightWithAnEpisode) {
    const auto night = [](int64_t startSteps, int64_t awakeAfter, bool withheld = false) {
        JournalNight n;
        n.night.engagedAt = 1000;
        EpisodeRecord episode;
        episode.firedAt = 5000;
        episode.levelSteps = startSteps;
        episode.cueWithheld = withheld;
        n.episodes = {episode};
        n.night.imAwakeAt = awakeAfter < 0 ? 0 : 5000 + awakeAfter;
        return n;
    };
    JournalNight reported = night(-1, -1);
    reported.report = MorningReport{};
    reported.report->wokeByCue = ReportAnswer::Yes;
    JournalNight empty;
    struct Case {
        const char* what;
        std::vector<JournalNight> nights;
        int expected;
    };
    const std::vector<Case> cases = {
        {"no night", {}, 0},
        {"slept through after a lower start", {night(-2, -1)}, 0},
        {"awake within 3 minutes", {night(0, 170)}, -2},
        {"awake later", {night(0, 200)}, 0},
        {"awake after a withheld cue", {night(0, 60, true)}, 0},
        {"the report says a cue woke", {reported}, -3},
        {"never below the lowest", {night(-7, 10)}, CueLevelStaircase::kLowestStartOffset},
        {"a night without episodes is passed over", {night(-1, 10), empty}, -3},
        {"the latest counts", {night(-1, 10), night(0, -1)}, 0},
        {"woke again after a lower start", {night(0, 10), night(-2, 10)}, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CueStartOffset(c.nights), c.expected) << c.what;
    }
}

namespace {

// A sleep-windows night on a fair-night draw, with the same other draws each time; answers every
// text the engine's view and log received, with the folders written as placeholders.
class FairNightRun : public NightPlanEngineTest {
public:
    void TestBody() override {}
    using NightPlanEngineTest::Chimes;
    using NightPlanEngineTest::heard;
    using NightPlanEngineTest::replyTone;
    using NightPlanEngineTest::Tones;
    std::vector<std::string> Texts(const std::string& block) {
        Start([&](Settings& settings) {
            settings.SetInt(kFairNights, 3);
            settings.SetText(kFairNightsBlock, block);
        });
        engine->Engage(true);
        Run(12 * 3600, [](int tone) { return tone <= 2; });
        condition = Night().night.plan.condition;
        withheldEpisodes = 0;
        for (const EpisodeRecord& episode : Night().episodes) {
            withheldEpisodes += episode.cueWithheld ? 1 : 0;
        }
        episodes = static_cast<int>(Night().episodes.size());
        std::vector<std::string> texts = shown.history;
        texts.insert(texts.end(), shown.statuses.begin(), shown.statuses.end());
        texts.push_back(LogText());
        for (std::string& text : texts) {
            for (size_t at = 0; (at = text.find(dir.path(), at)) != std::string::npos;) {
                text.replace(at, dir.path().size(), "<dir>/");
            }
        }
        return texts;
    }
    std::string condition;
    int withheldEpisodes = 0;
    int episodes = 0;
};

}  // namespace

TEST(FairNights, AWithheldNightShowsAndLogsTheSameAsACuedOneButPlaysNoCue) {
    FairNightRun withheld;
    FairNightRun cued;
    const std::vector<std::string> withheldTexts = withheld.Texts("1/2:W");
    const std::vector<std::string> cuedTexts = cued.Texts("1/2:C");

    EXPECT_EQ(withheld.condition, "withheld");
    EXPECT_EQ(cued.condition, "cued");
    EXPECT_EQ(withheld.episodes, 3);
    EXPECT_EQ(withheld.withheldEpisodes, 3);
    EXPECT_EQ(cued.withheldEpisodes, 0);
    // The tones play on both nights, the same sound, which is no cue; the cues only on the cued
    // night, so the withheld one hears nothing but the tone.
    EXPECT_EQ(withheld.Tones().size(), cued.Tones().size());
    EXPECT_TRUE(withheld.Chimes().empty());
    EXPECT_EQ(cued.Chimes().size(), 3u);
    ASSERT_FALSE(withheld.heard.empty());
    for (const Heard& sound : withheld.heard) {
        EXPECT_EQ(sound.path, withheld.replyTone);
    }
    for (const Heard& sound : cued.Tones()) {
        EXPECT_EQ(sound.path, cued.replyTone);
    }

    EXPECT_EQ(withheldTexts, cuedTexts);
    for (const std::string& text : withheldTexts) {
        EXPECT_EQ(text.find("withheld"), std::string::npos) << text;
    }
}

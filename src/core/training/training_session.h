#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <utility>

#include "core/config/settings.h"
#include "core/journal/journal_records.h"
#include "core/training/training_night.h"
#include "core/util/clock.h"

// A guided pre-sleep cue training. The opening instruction plays; then round after round: the
// night's chime (as often as an episode plays it) and message at the night's volumes, the
// spoken prompt to do a reality check and think "I am dreaming", and a wait for the user's
// confirmation, then a short pause. When the planned length has passed, the round under way
// still ends, and the closing instruction plays instead of the next round.
//
// The window calls Tick() every quarter second; time comes from the clock, so tests run a whole
// session in a moment. A step that plays sounds ends when the queue is idle (nothing playing,
// nothing waiting). The instructions play at the message volume, so they are as loud as the
// night's spoken message.
//
// Rules the session decides:
// - A round is confirmed only while it waits for the confirmation (after the prompt has played).
//   A round not confirmed within kConfirmSeconds counts as unconfirmed and the session goes on:
//   the sleeper may have dozed off, which is what the training leads to anyway.
// - A round counts as played once its cue is queued, so a cancel during a round counts it.
// - Training is for the time before the night: it does not start while the night is engaged,
//   and engaging the night ends it (the sounds stop, as on a cancel). An episode can therefore
//   not fire during training.
// - Cancel stops every sound at once. A session that has reached the closing instruction counts
//   as completed even when it is cancelled or the night is engaged during it.
// - The session's cue is the enabled chimes and messages as they stand at its start, read by
//   content on another thread; a cue not read by the session's end (it lasts minutes) or with a
//   file that cannot be read is written down as not known.
// - At its end the session hands one TrainingRecord to the night, which writes it to the journal
//   off the window's thread (a locked or failing journal never stops the session or loses it).
//
// The same session also runs the wake-back-to-bed practice of an engaged night (StartPractice):
// one round without the instructions (the cue, the prompt, the wait for the confirmation). It
// ends when the round is confirmed or its wait is over (completed), at a cancel, or once its
// time limit has passed, whichever comes first; the engaged night does not end it. The night
// keeps the practice in its own record, so a practice is never written down as a training.
class TrainingSession {
public:
    // How long a round waits for the confirmation, and the pause after a round.
    static constexpr int64_t kConfirmSeconds = 60;
    static constexpr int64_t kPauseSeconds = 30;
    // The instructions, by their names in the program's sound folder.
    static constexpr const char* kOpeningSound = "Training/welcome";
    static constexpr const char* kPromptSound = "Training/prompt";
    static constexpr const char* kClosingSound = "Training/goodnight";

    enum class Step {
        NotStarted,
        Opening,               // the opening instruction plays
        Cue,                   // the night's chime and message play
        Prompt,                // "Do a reality check. Think: I am dreaming."
        AwaitingConfirmation,  // for the user's key, at most kConfirmSeconds
        Pause,                 // kPauseSeconds before the next round
        Closing,               // the closing instruction plays
        Finished,
    };
    enum class Ending { None, Completed, Cancelled, NightEngaged, TimeUp };

    // Each service outlives the session.
    TrainingSession(const Clock& clock, const Settings& settings, TrainingNight& night);

    // Starts a session of the planned length (held to the range of kTrainingMinutes) with
    // the opening instruction. Answers false, doing nothing, while a session runs or the night
    // is engaged. A finished session may be started again.
    bool Start(int64_t plannedMinutes);
    // Starts the practice round at once, for at most `limitMinutes`, while the night is engaged.
    // Answers false, doing nothing, while a session runs.
    bool StartPractice(int64_t limitMinutes);
    // Runs whenever a session ends, however it ends, once its record is complete.
    void SetEndedHook(std::function<void()> ended) { ended_ = std::move(ended); }
    // Moves on when the step's sounds have ended or its time has passed; ends the session when
    // the night has been engaged.
    void Tick();
    // The user confirms the round; answers whether it counted (only while awaiting it).
    bool Confirm();
    // Stops the sounds at once and ends the session, written down as not completed unless the
    // closing instruction was reached. Does nothing unless a session runs.
    void Cancel();

    Step CurrentStep() const { return step_; }
    bool Running() const { return step_ != Step::NotStarted && step_ != Step::Finished; }
    // The session is (or was, once finished) a wake-back-to-bed practice.
    bool Practice() const { return practice_; }
    Ending HowItEnded() const { return ending_; }
    // While a session runs, the seconds of its planned length still to come (0 once they have
    // passed and the last round or the closing plays); 0 when none runs.
    int64_t SecondsLeft() const;
    // The session as the journal keeps it: started, planned, the rounds played and confirmed so
    // far; ended and completed once it has ended.
    const TrainingRecord& Record() const { return record_; }

private:
    void StartRound();
    // After a round: the pause, or the closing instruction once the planned length has passed.
    void EndRound();
    void StartClosing();
    bool PlannedTimeOver() const;
    int64_t SecondsInStep() const { return clock_.Now() - stepStartedAt_; }
    void EnterStep(Step step);
    void Finish(Ending ending);

    const Clock& clock_;
    const Settings& settings_;
    TrainingNight& night_;

    Step step_ = Step::NotStarted;
    Ending ending_ = Ending::None;
    bool practice_ = false;
    int64_t stepStartedAt_ = 0;
    TrainingRecord record_;
    std::future<std::optional<CueFingerprint>> cue_;
    std::function<void()> ended_;
};

/*
 * Runs a training or practice session as a step machine that Tick drives. Start and StartPractice
 * reset the record and enter the first step; Tick then checks the clock and the night's queue to
 * move on, and Confirm and Cancel carry the user's input. EnterStep stamps the time that
 * SecondsInStep measures from. Every ending goes through Finish, which completes the record, takes
 * the cue if its read is done, hands a training's record to the night and calls the ended hook.
 */
#include "core/training/training_session.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "core/config/settings_table.h"
#include "core/engine/episode_playback.h"

TrainingSession::TrainingSession(const Clock& clock, const Settings& settings, TrainingNight& night)
    : clock_(clock), settings_(settings), night_(night) {}

bool TrainingSession::Start(int64_t plannedMinutes) {
    // Checked before any state is reset, so a refused start leaves the last record and ending as
    // they were.
    if (Running() || night_.NightEngaged()) {
        return false;
    }
    record_ = TrainingRecord{};
    record_.startedAt = clock_.Now();
    record_.plannedMinutes = *InRange(kTrainingMinutes.entry(), plannedMinutes);
    ending_ = Ending::None;
    practice_ = false;
    // The read starts here, so the cue reflects the sounds enabled at the start; Finish takes it
    // only if it is ready by then.
    cue_ = night_.ReadCue();
    EnterStep(Step::Opening);
    night_.PlaySoundFile(kOpeningSound, VolumeFromPercent(settings_.Int(kMessageVolume)));
    return true;
}

bool TrainingSession::StartPractice(int64_t limitMinutes) {
    if (Running()) {
        return false;
    }
    record_ = TrainingRecord{};
    record_.startedAt = clock_.Now();
    // The practice limit is used as given, without the range that Start applies.
    record_.plannedMinutes = limitMinutes;
    ending_ = Ending::None;
    practice_ = true;
    StartRound();
    return true;
}

void TrainingSession::Tick() {
    if (!Running()) {
        return;
    }
    // In a training, an engaged night ends the session before the step is handled, so the switch
    // does not run on that tick.
    if (practice_) {
        // The practice belongs to the engaged night; only its time limit ends it from here.
        if (PlannedTimeOver()) {
            night_.StopAllSounds();
            Finish(Ending::TimeUp);
            return;
        }
    } else if (night_.NightEngaged()) {
        night_.StopAllSounds();
        Finish(Ending::NightEngaged);
        return;
    }
    switch (step_) {
        case Step::Opening:
            if (!night_.SoundsBusy()) {
                StartRound();
            }
            break;
        case Step::Cue:
            if (!night_.SoundsBusy()) {
                EnterStep(Step::Prompt);
                night_.PlaySoundFile(kPromptSound,
                                     VolumeFromPercent(settings_.Int(kMessageVolume)));
            }
            break;
        case Step::Prompt:
            if (!night_.SoundsBusy()) {
                EnterStep(Step::AwaitingConfirmation);
            }
            break;
        case Step::AwaitingConfirmation:
            // Example: the step is entered at t=100; a tick at t=160 gives 60 >= 60, and the round
            // ends unconfirmed.
            if (SecondsInStep() >= kConfirmSeconds) {
                EndRound();
            }
            break;
        case Step::Pause:
            if (SecondsInStep() >= kPauseSeconds) {
                // The planned length is checked only between rounds, so a round under way always
                // finishes. Example: with 10 minutes planned, a pause that ends at 610 s leads to
                // the closing.
                if (PlannedTimeOver()) {
                    StartClosing();
                } else {
                    StartRound();
                }
            }
            break;
        case Step::Closing:
            if (!night_.SoundsBusy()) {
                Finish(Ending::Completed);
            }
            break;
        case Step::NotStarted:
        case Step::Finished:
            break;
    }
}

bool TrainingSession::Confirm() {
    if (step_ != Step::AwaitingConfirmation) {
        return false;
    }
    // Counts only in AwaitingConfirmation; EndRound leaves that step, so a second Confirm answers
    // false.
    ++record_.roundsConfirmed;
    EndRound();
    return true;
}

void TrainingSession::Cancel() {
    if (!Running()) {
        return;
    }
    night_.StopAllSounds();
    Finish(Ending::Cancelled);
}

void TrainingSession::StartRound() {
    EnterStep(Step::Cue);
    // Counted before any file is chosen, so a round with nothing enabled still counts; its Cue
    // step ends at the next tick when the queue is idle.
    ++record_.roundsPlayed;
    // As an episode: one chime, repeated, then one message; whatever is not enabled is left out.
    const std::string chime = night_.ChooseChimeFile();
    const std::string message = night_.ChooseMessageFile();
    if (!chime.empty()) {
        const int volume = VolumeFromPercent(settings_.Int(kChimeVolume));
        // A repeat count of 0 or less queues no chime.
        const int64_t times = settings_.Int(kChimeRepeats);
        for (int64_t i = 0; i < times; ++i) {
            night_.PlaySoundFile(chime, volume);
        }
    }
    if (!message.empty()) {
        night_.PlaySoundFile(message, VolumeFromPercent(settings_.Int(kMessageVolume)));
    }
}

void TrainingSession::EndRound() {
    if (practice_) {
        Finish(Ending::Completed);  // one round is the whole practice
    } else if (PlannedTimeOver()) {
        StartClosing();
    } else {
        EnterStep(Step::Pause);
    }
}

void TrainingSession::StartClosing() {
    EnterStep(Step::Closing);
    night_.PlaySoundFile(kClosingSound, VolumeFromPercent(settings_.Int(kMessageVolume)));
}

int64_t TrainingSession::SecondsLeft() const {
    if (!Running()) {
        return 0;
    }
    // Example: 20 minutes planned (1200 s), started at 1000, now 1500: 1200 - 500 = 700; max keeps
    // it at 0 once the time has passed.
    return std::max<int64_t>(0, record_.plannedMinutes * 60 - (clock_.Now() - record_.startedAt));
}

bool TrainingSession::PlannedTimeOver() const {
    // At exactly the planned end the time already counts as over.
    return clock_.Now() - record_.startedAt >= record_.plannedMinutes * 60;
}

void TrainingSession::EnterStep(Step step) {
    step_ = step;
    stepStartedAt_ = clock_.Now();
}

void TrainingSession::Finish(Ending ending) {
    // Reaching the closing instruction completes the session, however it ends after that; a
    // practice is complete once its round is.
    record_.completed = practice_ ? ending == Ending::Completed : step_ == Step::Closing;
    ending_ = ending;
    record_.endedAt = clock_.Now();
    // A practice reads no cue: the night knows its own.
    if (!practice_ && cue_.valid() &&
        cue_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        record_.cue = cue_.get();
    }
    // Set before the record is handed over and the hook runs, so Running() is already false for
    // both.
    EnterStep(Step::Finished);
    if (!practice_) {
        night_.RecordTraining(record_);
    }
    if (ended_) {
        ended_();
    }
}

/*
 * Keeps the night's events in memory and writes them to a JournalStore in the order they came, on
 * a writer thread when a Post is given or else inline. Each public call only wraps a *Now method
 * or a small lambda in Do. Those methods update the engaged and last-night state and append steps
 * to per-night Unwritten entries. After each task, Write drains the trainings first and then each
 * entry: its night row when it has no id yet, then its steps. Try turns each store call into a
 * bool, so the first failure stops Write and leaves the rest queued. Published then copies the
 * night id and the unwritten count into atomics that other threads read.
 */
#include "core/journal/night_journal.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A training session lasts at most 20 minutes; a day back finds every one that can count.
constexpr int64_t kTrainingLookBack = int64_t{24} * 3600;

}  // namespace

// failing_ keeps repeated failures silent, and any success clears it, so the next failure after a
// success is told again. Only JournalError is caught; any other exception passes through.
template <typename Call>
bool NightJournal::Try(Call&& call, const char* what) {
    try {
        call();
    } catch (const JournalError& error) {
        if (!failing_) {
            failing_ = true;
            Tell("The journal cannot be " + std::string(what) + " (" + error.what() +
                 "): tonight's cues play all the same.");
        }
        return false;
    }
    failing_ = false;
    return true;
}

// No thread is started here: writer_ stays unjoinable, which Do and the destructor take to mean
// that tasks run inline.
NightJournal::NightJournal(JournalStore* store, Report report)
    : store_(store), report_(std::make_shared<Report>(std::move(report))) {}

NightJournal::NightJournal(JournalStore* store, Report report, Post post)
    : store_(store), report_(std::make_shared<Report>(std::move(report))), post_(std::move(post)) {
    // The thread is started in the body, after every member has been initialised, because
    // WriterLoop uses them at once.
    writer_ = std::thread([this] { WriterLoop(); });
}

NightJournal::~NightJournal() {
    if (!writer_.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the wait predicate cannot miss it between its check and its
        // sleep.
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();  // what is queued is written first
}

void NightJournal::Do(std::function<void()> task) {
    // The inline path writes and publishes on the caller's thread, so HasUnwritten and
    // CurrentNightId are current as soon as the call returns.
    if (!writer_.joinable()) {
        task();
        WriteIfDue();
        Published();
        return;
    }
    // Raised before the push and lowered only after Published, so HasUnwritten stays true from the
    // queueing until the state after the write is visible.
    ++queued_;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void NightJournal::WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // The loop returns only with an empty queue, so stopping still runs every task queued
        // before it.
        if (tasks_.empty()) {
            return;  // stopping, and all is done
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // The mutex is released while the task runs, so callers can keep queueing without waiting
        // on the journal file.
        lock.unlock();
        task();
        lock.lock();
        // One write for all that is queued: a locked journal costs one wait, not one a task.
        if (tasks_.empty()) {
            lock.unlock();
            WriteIfDue();
            lock.lock();
        }
        Published();
        --queued_;
    }
}

void NightJournal::WriteIfDue() {
    if (!unwritten_.empty() || !unwrittenTrainings_.empty()) {
        Write();
    }
}

void NightJournal::Published() {
    // engagedId_ stays 0 until AddNight succeeds, so other threads see an id only once the night
    // is stored.
    currentNightId_ = engagedKey_ != 0 ? engagedId_ : 0;
    unwrittenCount_ = unwritten_.size() + unwrittenTrainings_.size();
}

void NightJournal::Tell(const std::string& text) {
    Tell(report_, text);
}

void NightJournal::Tell(const std::shared_ptr<Report>& to, const std::string& text) {
    if (!post_) {
        (*to)(text);
        return;
    }
    // The weak_ptr makes a task that runs after the recorder has been destroyed do nothing,
    // because the recorder held the only owner of the report.
    post_([report = std::weak_ptr<Report>(to), text] {
        if (const std::shared_ptr<Report> alive = report.lock()) {
            (*alive)(text);
        }
    });
}

void NightJournal::Open(const std::string& path) {
    Do([this, path] { OpenNow(path); });
}

void NightJournal::NightEngaged(int64_t at, const NightSettings& settings,
                                const NightPlanRecord& plan, std::optional<CueSounds> cue) {
    Do([this, at, settings, plan, cue = std::move(cue)]() mutable {
        NightEngagedNow(at, settings, plan, std::move(cue));
    });
}

void NightJournal::NightPlanChanged(const NightPlanRecord& plan) {
    Do([this, plan] {
        // A plan change that arrives while no night is engaged is dropped.
        if (engagedKey_ != 0) {
            Add(engagedKey_, {Step::Kind::Plan, {}, plan, 0});
        }
    });
}

void NightJournal::ReadNights(int64_t from, int64_t to,
                              std::function<void(std::vector<JournalNight> nights)> done) {
    Do([this, from, to, done = std::move(done)] {
        WriteIfDue();  // the nights read include what was recorded before
        std::vector<JournalNight> nights;
        // When the journal cannot be opened, `done` receives an empty list.
        if (EnsureOpen()) {
            Try([&] { nights = store_->Nights(from, to); }, "read");
        }
        if (!post_) {
            done(std::move(nights));
            return;
        }
        post_([alive = std::weak_ptr<Report>(report_), done, nights = std::move(nights)] {
            // `done` runs only while the recorder exists.
            if (alive.lock()) {
                done(nights);
            }
        });
    });
}

void NightJournal::NightDisengaged(int64_t at) {
    Do([this, at] { NightDisengagedNow(at); });
}

void NightJournal::EpisodePlayed(EpisodeRecord episode) {
    Do([this, episode = std::move(episode)]() mutable { EpisodePlayedNow(std::move(episode)); });
}

void NightJournal::ImAwake(int64_t at) {
    Do([this, at] { ImAwakeNow(at); });
}

void NightJournal::TrainingEnded(const TrainingRecord& training) {
    Do([this, training] {
        // Without a store, trainings are dropped just as nights are.
        if (store_ != nullptr) {
            unwrittenTrainings_.push_back(training);
        }
    });
}

void NightJournal::WriteUnwritten() {
    // Called at every trigger check: with nothing kept out, the writer is not woken.
    if (HasUnwritten()) {
        Do([] {});  // what is unwritten is written after each task
    }
}

void NightJournal::OpenNow(const std::string& path) {
    // Opened at the first write: a day may pass without a night, and starting SQLite on the file
    // costs the program's start its time and memory.
    path_ = path;
}

bool NightJournal::EnsureOpen() {
    // Until Open names a file, Write returns here and leaves every event queued.
    if (store_ == nullptr || path_.empty()) {
        return false;
    }
    // A failed open leaves open_ false, so each later write retries it.
    if (!open_) {
        open_ = Try([&] { store_->Open(path_); }, "opened");
    }
    return open_;
}

int64_t NightJournal::IdOf(int64_t key) const {
    // Only the engaged night and the night that ended last are tracked; any other key answers 0.
    if (key == engagedKey_) {
        return engagedId_;
    }
    return key == lastNightKey_ ? lastNightId_ : 0;
}

NightJournal::Unwritten& NightJournal::Entry(int64_t key) {
    // A new entry starts whenever the last one belongs to another night. It takes the id known for
    // its key: a night already stored with id 7 gets an entry whose night row is not added again,
    // and only its steps are written.
    if (unwritten_.empty() || unwritten_.back().key != key) {
        Unwritten entry;
        entry.key = key;
        entry.night.id = IdOf(key);
        unwritten_.push_back(std::move(entry));
    }
    return unwritten_.back();
}

void NightJournal::Add(int64_t key, Step step) {
    Entry(key).steps.push_back(std::move(step));
}

void NightJournal::Write() {
    if (!EnsureOpen()) {
        return;
    }
    // Trainings first: a night not yet written reads them to learn whether it was trained.
    while (!unwrittenTrainings_.empty()) {
        // A failed training stops everything, so that no night is written ahead of a training it
        // should see.
        if (!Try([&] { store_->AddTraining(unwrittenTrainings_.front()); }, "written")) {
            return;
        }
        unwrittenTrainings_.pop_front();
    }
    while (!unwritten_.empty()) {
        Unwritten& entry = unwritten_.front();
        if (entry.night.id == 0) {
            // Read once: a read that works between failing writes would tell them again.
            if (!entry.trainingRead) {
                entry.trainingRead = true;
                // This reads the store after the trainings above were written, so it counts them.
                // trainingRead keeps a retry after a failed AddNight from reading again, which
                // keeps the cue warning to once a night.
                entry.night.trained = TrainedBefore(entry.night.engagedAt, entry.cue);
            }
            if (!Try([&] { entry.night.id = store_->AddNight(entry.night); }, "written")) {
                return;
            }
            // The new id is stored where IdOf looks, so later entries of this night reuse it and
            // Published can show it.
            if (entry.key == engagedKey_) {
                engagedId_ = entry.night.id;
            }
            if (entry.key == lastNightKey_) {
                lastNightId_ = entry.night.id;
            }
        }
        while (!entry.steps.empty()) {
            Step& step = entry.steps.front();
            const int64_t id = entry.night.id;
            const bool written = Try(
                [&] {
                    switch (step.kind) {
                        case Step::Kind::Episode:
                            step.episode.nightId = id;
                            store_->AddEpisode(step.episode);
                            break;
                        case Step::Kind::Disengaged:
                            store_->EndNight(id, step.at);
                            break;
                        case Step::Kind::ImAwake:
                            store_->MarkImAwake(id, step.at);
                            break;
                        case Step::Kind::Plan:
                            store_->UpdateNightPlan(id, step.plan);
                            break;
                    }
                },
                "written");
            // On a failure the step stays at the front and the night keeps its id in the entry, so
            // the next Write resumes at this step without adding the night again.
            if (!written) {
                return;
            }
            entry.steps.pop_front();
        }
        unwritten_.pop_front();
    }
}

bool NightJournal::TrainedBefore(int64_t at, const std::optional<CueSounds>& cue) {
    std::vector<TrainingRecord> trainings;
    // The cue is compared with the last training however long ago it was.
    const int64_t from = cue ? std::numeric_limits<int64_t>::min() : at - kTrainingLookBack;
    // A failed read leaves trainings empty, so recent is false.
    Try([&] { trainings = store_->Trainings(from, at + 1); }, "read");
    const bool recent =
        std::any_of(trainings.begin(), trainings.end(), [&](const TrainingRecord& t) {
            // Trainings are picked by start time, so one that ended after the engage is skipped
            // here. Example: one confirmed round, ended 22:00, engaged 00:30 gives 9000 s, which
            // is within 10800 s; ended 20:00 gives 16200 s, which is not.
            return t.roundsConfirmed > 0 && t.endedAt <= at && at - t.endedAt <= kTrainedWithin;
        });
    if (!cue) {
        return recent;
    }
    const TrainedCueVerdict verdict = CheckTrainedCue(trainings, FingerprintCue(*cue));
    if (verdict == TrainedCueVerdict::Different) {
        // The warning goes to cueWarning_ when one was set, otherwise to the failure report.
        Tell(cueWarning_ ? cueWarning_ : report_, kUntrainedCueText);
    }
    return TrainedWithVerdict(recent, verdict);
}

void NightJournal::NightEngagedNow(int64_t at, const NightSettings& settings,
                                   const NightPlanRecord& plan, std::optional<CueSounds> cue) {
    NightDisengagedNow(at);  // a night never ended (engaged twice) ends here
    if (store_ == nullptr) {
        return;
    }
    // Keys count up from 1 in this run, so 0 can mean that no night is engaged; the id stays 0
    // until the night row is written.
    engagedKey_ = ++lastKey_;
    engagedId_ = 0;
    Unwritten& entry = Entry(engagedKey_);
    entry.night.engagedAt = at;
    entry.night.settings = settings;
    entry.night.plan = plan;
    entry.cue = std::move(cue);
}

void NightJournal::NightDisengagedNow(int64_t at) {
    if (engagedKey_ == 0) {
        return;
    }
    const int64_t key = engagedKey_;
    // Example: last episode at 05:00:00 and disengage at 05:00:03 gives 3 s, within 5, so the
    // episode ended the night; a disengage at 05:02 does not count, nor does one that comes before
    // the episode.
    const bool endedByEpisode = lastEpisodeAt_ != 0 && at >= lastEpisodeAt_ &&
                                at - lastEpisodeAt_ <= kEpisodeEndsNightWithin;
    lastNightKey_ = key;
    lastNightId_ = engagedId_;
    lastNightEndedByEpisode_ = endedByEpisode;
    lastNightEnd_ = at;
    // Cleared so that the next night's disengage is not judged by this night's episode.
    lastEpisodeAt_ = 0;
    engagedKey_ = 0;
    engagedId_ = 0;
    Add(key, {Step::Kind::Disengaged, {}, {}, at});
}

void NightJournal::EpisodePlayedNow(EpisodeRecord episode) {
    if (engagedKey_ != 0) {
        // Kept so that NightDisengagedNow can tell whether this episode ended the night.
        lastEpisodeAt_ = episode.firedAt;
        Add(engagedKey_, {Step::Kind::Episode, std::move(episode), {}, 0});
    } else if (lastNightKey_ != 0 && episode.firedAt != 0 && episode.firedAt <= lastNightEnd_) {
        // Fired before its night ended, and recorded after (the room check listens for the cue
        // first): the night's last episode.
        lastNightEndedByEpisode_ = lastNightEnd_ - episode.firedAt <= kEpisodeEndsNightWithin;
        Add(lastNightKey_, {Step::Kind::Episode, std::move(episode), {}, 0});
    }
}

void NightJournal::ImAwakeNow(int64_t at) {
    if (engagedKey_ != 0) {
        Add(engagedKey_, {Step::Kind::ImAwake, {}, {}, at});
    } else if (lastNightKey_ != 0 && lastNightEndedByEpisode_ && at >= lastNightEnd_ &&
               at - lastNightEnd_ <= kImAwakeAfterEnd) {
        Add(lastNightKey_, {Step::Kind::ImAwake, {}, {}, at});
    }
}

#include "core/journal/night_journal.h"

#include <algorithm>
#include <vector>

namespace {

// A training session lasts at most 20 minutes; a day back finds every one that can count.
constexpr int64_t kTrainingLookBack = int64_t{24} * 3600;

}  // namespace

template <typename Call>
bool NightJournal::Try(Call&& call, const char* what) {
    try {
        call();
    } catch (const JournalError& error) {
        if (!failing_) {
            failing_ = true;
            report_("The journal cannot be " + std::string(what) + " (" + error.what() +
                    "): tonight's cues play all the same.");
        }
        return false;
    }
    failing_ = false;
    return true;
}

void NightJournal::Open(const std::string& path) {
    path_ = path;
    EnsureOpen();
}

bool NightJournal::EnsureOpen() {
    if (store_ == nullptr || path_.empty()) {
        return false;
    }
    if (!open_) {
        open_ = Try([&] { store_->Open(path_); }, "opened");
    }
    return open_;
}

bool NightJournal::TrainedBefore(int64_t at) {
    std::vector<TrainingRecord> trainings;
    Try([&] { trainings = store_->Trainings(at - kTrainingLookBack, at + 1); }, "read");
    return std::any_of(trainings.begin(), trainings.end(), [&](const TrainingRecord& t) {
        return t.roundsConfirmed > 0 && t.endedAt <= at && at - t.endedAt <= kTrainedWithin;
    });
}

void NightJournal::NightEngaged(int64_t at, const NightSettings& settings) {
    NightDisengaged(at);  // a night never ended (engaged twice) ends here
    if (store_ == nullptr) {
        return;
    }
    night_ = NightRecord{};
    night_->engagedAt = at;
    night_->settings = settings;
    if (EnsureOpen()) {
        night_->trained = TrainedBefore(at);
        EnsureNightStored();
    }
}

bool NightJournal::EnsureNightStored() {
    if (!night_ || !EnsureOpen()) {
        return false;
    }
    if (night_->id == 0) {
        Try([&] { night_->id = store_->AddNight(*night_); }, "written");
    }
    return night_->id != 0;
}

void NightJournal::NightDisengaged(int64_t at) {
    if (!night_) {
        return;
    }
    if (night_->id != 0) {
        Try([&] { store_->EndNight(night_->id, at); }, "written");
    } else {
        night_->disengagedAt = at;
        EnsureNightStored();
    }
    const bool endedByEpisode = lastEpisodeAt_ != 0 && at >= lastEpisodeAt_ &&
                                at - lastEpisodeAt_ <= kEpisodeEndsNightWithin;
    lastNightId_ = endedByEpisode ? night_->id : 0;
    lastNightEnd_ = at;
    lastEpisodeAt_ = 0;
    night_.reset();
}

void NightJournal::EpisodePlayed(EpisodeRecord episode) {
    if (!EnsureNightStored()) {
        return;
    }
    lastEpisodeAt_ = episode.firedAt;
    episode.nightId = night_->id;
    Try([&] { store_->AddEpisode(episode); }, "written");
}

void NightJournal::ImAwake(int64_t at) {
    if (night_) {
        night_->imAwakeAt = at;
        if (night_->id != 0) {
            Try([&] { store_->MarkImAwake(night_->id, at); }, "written");
        } else {
            EnsureNightStored();
        }
    } else if (lastNightId_ != 0 && at >= lastNightEnd_ && at - lastNightEnd_ <= kImAwakeAfterEnd &&
               EnsureOpen()) {
        Try([&] { store_->MarkImAwake(lastNightId_, at); }, "written");
    }
}

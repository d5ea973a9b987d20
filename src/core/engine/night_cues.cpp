/*
 * Decides per night whether cues are withheld and how loud they play. StartNight resets the night,
 * builds the staircase at offset 0 and draws the condition; SetStartOffset rebuilds the staircase
 * once the journal has been read, unless an episode already played. The percent getters scale the
 * settings' volumes by the staircase's current steps, and EpisodePlayed advances it.
 * CueStartOffset derives the start offset from past journal nights.
 */
#include "core/engine/night_cues.h"

#include <algorithm>
#include <utility>

#include "core/config/settings_table.h"

NightCues::NightCues(Settings& settings, RandomFunction random)
    : settings_(settings), random_(std::move(random)) {}

std::string NightCues::StartNight() {
    episodePlayed_ = false;
    // With the stepping option off the staircase stays empty, so LevelSteps answers nothing and
    // the percents are the plain settings.
    staircase_.reset();
    if (settings_.Bool(kStepUpCueVolume)) {
        SetStartOffset(0);
    }
    const WithheldShare share =
        WithheldShareForChoice(static_cast<int>(settings_.Int(kFairNights)));
    // The draw may change the block, which is written back so later nights continue from it.
    std::string block = settings_.Text(kFairNightsBlock);
    const NightCondition condition = DrawNightCondition(share, block, random_);
    settings_.SetText(kFairNightsBlock, block);
    withheld_ = condition == NightCondition::Withheld;
    return share.withheld > 0 ? NightConditionName(condition) : "";
}

void NightCues::SetStartOffset(int steps) {
    // Once an episode has played, a late journal answer must not restart the staircase mid-night.
    if (episodePlayed_ || !settings_.Bool(kStepUpCueVolume)) {
        return;
    }
    // The staircase holds the louder of the two sounds to the cap.
    const int calibrated =
        static_cast<int>(std::max(settings_.Int(kChimeVolume), settings_.Int(kMessageVolume)));
    staircase_.emplace(calibrated, static_cast<int>(settings_.Int(kVolumeCap)), steps);
}

std::optional<int> NightCues::LevelSteps() const {
    if (!staircase_) {
        return std::nullopt;
    }
    return staircase_->CurrentSteps();
}

int NightCues::ChimePercent() const {
    const auto volume = static_cast<int>(settings_.Int(kChimeVolume));
    return staircase_ ? StepVolume(volume, staircase_->CurrentSteps(),
                                   static_cast<int>(settings_.Int(kVolumeCap)))
                      : volume;
}

int NightCues::MessagePercent() const {
    const auto volume = static_cast<int>(settings_.Int(kMessageVolume));
    return staircase_ ? StepVolume(volume, staircase_->CurrentSteps(),
                                   static_cast<int>(settings_.Int(kVolumeCap)))
                      : volume;
}

void NightCues::EpisodePlayed() {
    episodePlayed_ = true;
    if (staircase_) {
        staircase_->EpisodeUnanswered();
    }
}

int CueStartOffset(const std::vector<JournalNight>& nights) {
    const auto last = std::find_if(nights.rbegin(), nights.rend(),
                                   [](const JournalNight& n) { return !n.episodes.empty(); });
    if (last == nights.rend()) {
        return 0;
    }
    const int64_t awake = last->night.imAwakeAt;
    const bool wokeByCue =
        awake != 0 &&
        std::any_of(last->episodes.begin(), last->episodes.end(), [&](const EpisodeRecord& e) {
            return !e.cueWithheld && e.firedAt <= awake && awake - e.firedAt <= kWokeWithinSeconds;
        });
    const bool reportSaysSo = last->report && last->report->wokeByCue == ReportAnswer::Yes &&
                              !last->episodes.front().cueWithheld;
    // The first episode's steps are where that night's staircase started.
    return NextNightStartOffset(static_cast<int>(last->episodes.front().levelSteps),
                                wokeByCue || reportSaysSo);
}

#pragma once

#include "core/config/settings.h"
#include "core/engine/engine_ports.h"

// The engine's options read from the current settings, each at the moment of use.
class SettingsEngineOptions : public EngineOptions {
public:
    explicit SettingsEngineOptions(const Settings& settings) : settings_(settings) {}

    int64_t FirstEpisodeMinutes() const override {
        return settings_.Int("NumberEditFirstEpisodeMinutes");
    }
    int64_t SubsequentMinutes() const override {
        return settings_.Int("NumberEditSubsequentMinutes");
    }
    int64_t SubsequentEpisodeCount() const override {
        return settings_.Int("NumberEditSecondaryEpisodeCount");
    }
    int64_t RandomizationPercent() const override {
        return settings_.Int("NumberEditScheduleRandomizationPercent");
    }
    bool StartEngaged() const override { return settings_.Bool("CheckBoxStartEngaged"); }
    bool HideCountdownTime() const override { return settings_.Bool("CheckBoxHideCountdownTime"); }
    int64_t HowManyTimesChime() const override {
        return settings_.Int("NumberEditHowManyTimesChime");
    }
    int64_t VolumeChimeFile() const override { return settings_.Int("NumberEditVolumeChimeFile"); }
    int64_t VolumeMessageFile() const override {
        return settings_.Int("NumberEditVolumeMessageFile");
    }

private:
    const Settings& settings_;
};

/*
 * Adapts the settings to the engine's EngineOptions: each getter reads its key from the held
 * Settings when it is called, so a change to the settings shows at the next call.
 */
#pragma once

#include "core/config/settings.h"
#include "core/engine/engine_ports.h"

// The engine's options read from the current settings, each at the moment of use.
class SettingsEngineOptions : public EngineOptions {
public:
    // Only a reference is kept, so the Settings must outlive this object.
    explicit SettingsEngineOptions(const Settings& settings) : settings_(settings) {}

    int64_t FirstEpisodeMinutes() const override { return settings_.Int(kFirstEpisodeMinutes); }
    int64_t SubsequentMinutes() const override { return settings_.Int(kSubsequentMinutes); }
    int64_t SubsequentEpisodeCount() const override {
        return settings_.Int(kSubsequentEpisodeCount);
    }
    int64_t RandomizationPercent() const override { return settings_.Int(kRandomizationPercent); }
    bool StartEngaged() const override { return settings_.Bool(kStartEngaged); }
    bool HideCountdownTime() const override { return settings_.Bool(kHideCountdown); }
    int64_t HowManyTimesChime() const override { return settings_.Int(kChimeRepeats); }
    int64_t VolumeChimeFile() const override { return settings_.Int(kChimeVolume); }
    int64_t VolumeMessageFile() const override { return settings_.Int(kMessageVolume); }

private:
    const Settings& settings_;
};

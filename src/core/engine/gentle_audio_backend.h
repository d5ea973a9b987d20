#pragma once

#include <functional>
#include <memory>

#include "core/sound/audio_device.h"

// The audio back end every sound of the program goes through: each sound fades in over the
// configured time, and no sound is ever louder than the configured cap, whatever path asked for
// it (episodes, previews, the mixer's test sound). The first sound opened after an episode starts
// is led in by silence when the night asks for it. It also tells the night when a sound ended,
// so the sleep inhibitor can be let go once the last episode has played out.
class GentleAudioBackend : public AudioBackend {
public:
    struct Hooks {
        // Milliseconds from silence to the sound's volume; 0 or less starts at the volume.
        std::function<int()> fadeInMs;
        // The loudest a sound may be, in percent (0..100) of the file's full level.
        std::function<int()> capPercent;
        // A sound played to its end (after its own notice) or was stopped while playing.
        std::function<void()> soundEnded;
        // Milliseconds of silence the next sound opened starts with; asked at every open, so it
        // answers a lead-in once and 0 after that.
        std::function<int()> takeLeadInMs;
    };

    GentleAudioBackend(AudioBackend& inner, Hooks hooks)
        : inner_(inner), hooks_(std::move(hooks)) {}

    std::unique_ptr<AudioDevice> CreateDevice() override;
    void ProbeOutput(ProbeAnswer answer) override { inner_.ProbeOutput(std::move(answer)); }

    // A volume on the 0..1000 scale held to a cap in percent (out-of-range caps are clamped).
    static int CappedVolume(int volume, int capPercent);

private:
    AudioBackend& inner_;
    Hooks hooks_;
};

#pragma once

#include "core/engine/engine_ports.h"
#include "core/sound/sound_lists.h"
#include "core/sound/sound_queue.h"

// The engine's sounds: the random choice from the engine's sound lists, played through its sound
// queue.
class QueueEpisodeSounds : public EpisodeSounds {
public:
    QueueEpisodeSounds(SoundLists& lists, SoundQueue& queue) : lists_(lists), queue_(queue) {}

    std::string ChooseChimeFile() override { return ChooseRandomEnabledFile(lists_.chimes()); }
    std::string ChooseMessageFile() override { return ChooseRandomEnabledFile(lists_.messages()); }
    void QueueSoundFile(const std::string& path, int volume) override {
        queue_.QueueSoundFile(path, volume);
    }
    void StopAllSounds() override { queue_.StopAllSounds(); }

private:
    SoundLists& lists_;
    SoundQueue& queue_;
};

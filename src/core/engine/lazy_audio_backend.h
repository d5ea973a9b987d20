#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/sound/audio_device.h"

// Makes the real audio back end when the first sound needs it, or ahead of it on a thread of its
// own (Prepare). A night may pass without a sound until its first episode, and starting the media
// layer costs the program's own start-up time and memory it need not pay; paid at the first
// episode on the window's thread, it stalls the window for a noticeable moment instead.
class LazyAudioBackend : public AudioBackend {
public:
    using Factory = std::function<std::unique_ptr<AudioBackend>()>;

    explicit LazyAudioBackend(Factory make) : make_(std::move(make)) {}
    // Waits for a back end still being made.
    ~LazyAudioBackend() override;
    LazyAudioBackend(const LazyAudioBackend&) = delete;
    LazyAudioBackend& operator=(const LazyAudioBackend&) = delete;

    // Starts making the real back end on another thread, once the program has started and is
    // idle. The factory must allow that (loading a module and starting the media layer do). The
    // first use waits for it only if it comes before the back end is made.
    void Prepare();

    std::unique_ptr<AudioDevice> CreateDevice() override { return Real().CreateDevice(); }

    // Starts the real back end: engaging is the moment to learn whether the night can be heard.
    void ProbeOutput(ProbeAnswer answer) override { Real().ProbeOutput(std::move(answer)); }

    // Whether the real back end is made.
    bool IsStarted() const { return made_; }

private:
    AudioBackend& Real();

    Factory make_;
    std::unique_ptr<AudioBackend> real_;
    std::atomic<bool> made_{false};
    std::thread maker_;  // Prepare's, joined at the first use
};

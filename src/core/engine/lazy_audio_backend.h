#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/sound/audio_device.h"

class WaitingAudioDevice;

// Makes the real audio back end when the first sound or the first output check needs it, never
// before: a day may pass without a sound, and starting the media layer costs the program's start
// and its memory all day long.
//
// Given a way to post tasks to the thread of the sounds (the window's), the first sounds do not
// wait for it either: the back end is made on a thread of its own, and the devices handed out
// meanwhile take their calls and pass them on, in order, once it is made. Starting the media
// layer takes tens of milliseconds, a second or more after the plug-ins changed; on the window's
// thread that would freeze it. An output check (ProbeOutput) waiting for the back end is asked
// once it is made, on that thread too.
class LazyAudioBackend : public AudioBackend {
public:
    using Factory = std::function<std::unique_ptr<AudioBackend>()>;
    using Post = std::function<void(std::function<void()>)>;

    // `post` runs a task later on the thread devices are used on, and may be called from any
    // thread; without it, the first device waits for the back end to be made.
    explicit LazyAudioBackend(Factory make, Post post = nullptr);
    // Waits for a back end still being made.
    ~LazyAudioBackend() override;
    LazyAudioBackend(const LazyAudioBackend&) = delete;
    LazyAudioBackend& operator=(const LazyAudioBackend&) = delete;

    // Starts making the real back end on another thread, if it is not made or being made. The
    // factory must allow that (loading a module and starting the media layer do).
    void Prepare();

    std::unique_ptr<AudioDevice> CreateDevice() override;

    // Starts the real back end: engaging is the moment to learn whether the night can be heard.
    // Answers on the devices' thread, once the back end is made: with a way to post, the check
    // never waits for the media layer to start on the calling thread.
    void ProbeOutput(ProbeAnswer answer) override;

    // Whether the real back end is made.
    bool IsStarted() const { return made_; }

private:
    friend class WaitingAudioDevice;

    // Makes the back end here, or waits for the thread that makes it.
    AudioBackend& Real();
    // The back end is made: the waiting devices get theirs on the devices' thread.
    void Made(std::unique_ptr<AudioBackend> backend);
    // On the devices' thread: hands each waiting device a real one, oldest first.
    void HandOutDevices();
    void Forget(WaitingAudioDevice* device);

    Factory make_;
    Post post_;
    mutable std::mutex mutex_;
    std::condition_variable madeChanged_;
    std::unique_ptr<AudioBackend> real_;  // set once, under mutex_
    bool making_ = false;                 // under mutex_
    std::atomic<bool> made_{false};
    std::thread maker_;  // Prepare's, joined at the end
    // Used on the devices' thread only.
    std::vector<WaitingAudioDevice*> waiting_;
    std::vector<ProbeAnswer> waitingProbes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

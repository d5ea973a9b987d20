#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "core/sound/room_listener.h"

// A listener whose every start fails with one reason (the audio module could not be loaded).
class UnavailableRoomListener : public RoomListener {
public:
    explicit UnavailableRoomListener(std::string why) : why_(std::move(why)) {}

    void Start(Levels, Failure failure) override { failure(why_); }
    void Stop() override {}
    bool Listening() const override { return false; }
    int64_t NowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::string why_;
};

// Makes the real listener at its first start: the room check is off by default, and a program
// that never listens never makes one.
//
// Given a way to post tasks to the thread of the levels (the window's), the first start does not
// wait for it: the listener is made on a thread of its own, as the audio back end is
// (lazy_audio_backend.h), and started once it is made, unless stopped meanwhile. Making it may
// load the audio module and start the media layer, which takes tens of milliseconds, a second or
// more after the plug-ins changed: at the engage, before the output check has started it, that
// would freeze the window. Meanwhile the listener counts as listening (its input opening).
class LazyRoomListener : public RoomListener {
public:
    using Factory = std::function<std::unique_ptr<RoomListener>()>;
    using Post = std::function<void(std::function<void()>)>;

    // `post` runs a task later on the thread the listener is used on, and may be called from any
    // thread; without it, the first start makes the listener where it is called.
    explicit LazyRoomListener(Factory make, Post post = nullptr);
    // Waits for a listener still being made.
    ~LazyRoomListener() override;
    LazyRoomListener(const LazyRoomListener&) = delete;
    LazyRoomListener& operator=(const LazyRoomListener&) = delete;

    void Start(Levels levels, Failure failure) override;
    void Stop() override;
    bool Listening() const override;
    // The steady clock until the listener is made (the media layer's monotonic clock is the same).
    int64_t NowMs() const override;

private:
    // On the listener's thread: takes the listener made, and starts it if still wanted.
    void Made();

    Factory make_;
    Post post_;
    std::mutex mutex_;
    std::unique_ptr<RoomListener> made_;  // from the maker, under mutex_
    std::thread maker_;                   // joined at the end
    // Used on the listener's thread only.
    std::unique_ptr<RoomListener> real_;
    bool making_ = false;
    bool wanted_ = false;  // started while being made, and not stopped
    Levels levels_;
    Failure failure_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

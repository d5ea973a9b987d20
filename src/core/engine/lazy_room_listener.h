#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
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
// that never listens never makes one. By then the night's sound output check has loaded the
// audio module and started the media layer, so making it is quick.
class LazyRoomListener : public RoomListener {
public:
    using Factory = std::function<std::unique_ptr<RoomListener>()>;

    explicit LazyRoomListener(Factory make) : make_(std::move(make)) {}

    void Start(Levels levels, Failure failure) override {
        if (!real_) {
            real_ = make_();
        }
        real_->Start(std::move(levels), std::move(failure));
    }
    void Stop() override {
        if (real_) {
            real_->Stop();
        }
    }
    bool Listening() const override { return real_ && real_->Listening(); }
    int64_t NowMs() const override {
        return real_ ? real_->NowMs() : UnavailableRoomListener("").NowMs();
    }

private:
    Factory make_;
    std::unique_ptr<RoomListener> real_;
};

/*
 * Makes the real listener only when first started, either on the caller's thread (no post
 * function) or on a maker thread that stores it in made_ under mutex_ and posts Made back to the
 * listener's thread. Made moves it into real_ and starts it with the kept callbacks if no Stop
 * came meanwhile; until then Listening reports that wish. The shared alive_ flag stops a posted
 * Made from running after destruction.
 */
#include "core/engine/lazy_room_listener.h"

#include <utility>

LazyRoomListener::LazyRoomListener(Factory make, Post post)
    : make_(std::move(make)), post_(std::move(post)) {}

LazyRoomListener::~LazyRoomListener() {
    *alive_ = false;
    if (maker_.joinable()) {
        maker_.join();
    }
}

void LazyRoomListener::Start(Levels levels, Failure failure) {
    if (!real_ && !post_) {
        real_ = make_();
    }
    if (real_) {
        real_->Start(std::move(levels), std::move(failure));
        return;
    }
    // Only the first waiting start's callbacks are kept; later starts before Made are dropped.
    if (wanted_) {
        return;  // a running listener is left as it is
    }
    wanted_ = true;
    levels_ = std::move(levels);
    failure_ = std::move(failure);
    // making_ is never cleared, so a start after a Stop, while the thread still runs, only re-arms
    // wanted_ for Made.
    if (making_) {
        return;
    }
    making_ = true;
    maker_ = std::thread([this] {
        std::unique_ptr<RoomListener> listener = make_();
        {
            const std::lock_guard lock(mutex_);
            made_ = std::move(listener);
        }
        post_([this, alive = alive_] {
            if (*alive) {
                Made();
            }
        });
    });
}

void LazyRoomListener::Made() {
    {
        const std::lock_guard lock(mutex_);
        real_ = std::move(made_);
    }
    if (!wanted_) {
        return;  // stopped while it was made
    }
    wanted_ = false;
    Levels levels = std::exchange(levels_, nullptr);
    Failure failure = std::exchange(failure_, nullptr);
    real_->Start(std::move(levels), std::move(failure));
}

void LazyRoomListener::Stop() {
    wanted_ = false;
    levels_ = nullptr;
    failure_ = nullptr;
    if (real_) {
        real_->Stop();
    }
}

bool LazyRoomListener::Listening() const {
    return real_ ? real_->Listening() : wanted_;
}

int64_t LazyRoomListener::NowMs() const {
    // A throwaway unavailable listener supplies the steady-clock reading.
    return real_ ? real_->NowMs() : UnavailableRoomListener("").NowMs();
}

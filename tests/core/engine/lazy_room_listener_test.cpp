// The microphone's listener made off the window's thread: what the room check asks meanwhile.
#include "core/engine/lazy_room_listener.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct FakeMicrophone : RoomListener {
    void Start(Levels given, Failure) override {
        ++starts;
        levels = std::move(given);
    }
    void Stop() override { levels = nullptr; }
    bool Listening() const override { return static_cast<bool>(levels); }
    int64_t NowMs() const override { return 42; }

    int starts = 0;
    Levels levels;
    std::thread::id madeOn;
};

// A lazy listener over the test's fake, with the posted tasks kept for the test to run, as the
// window's event loop would.
class LazyRoomListenerTest : public ::testing::Test {
protected:
    // Waits for the listener to be made and posted, then runs what was posted.
    void FinishMaking() {
        std::vector<std::function<void()>> tasks;
        {
            std::unique_lock lock(mutex_);
            postedChanged_.wait(lock, [this] { return !posted_.empty(); });
            tasks.swap(posted_);
        }
        for (const auto& task : tasks) {
            task();
        }
    }

    std::unique_ptr<FakeMicrophone> owned_ = std::make_unique<FakeMicrophone>();
    FakeMicrophone& microphone = *owned_;
    std::mutex mutex_;
    std::condition_variable postedChanged_;
    std::vector<std::function<void()>> posted_;
    LazyRoomListener lazy{[this] {
                              owned_->madeOn = std::this_thread::get_id();
                              return std::unique_ptr<RoomListener>(std::move(owned_));
                          },
                          [this](std::function<void()> task) {
                              {
                                  const std::lock_guard lock(mutex_);
                                  posted_.push_back(std::move(task));
                              }
                              postedChanged_.notify_all();
                          }};
    std::vector<double> heard;
    RoomListener::Levels Hear() {
        return [this](const RoomLevel& level) { heard.push_back(level.db); };
    }
};

}  // namespace

TEST_F(LazyRoomListenerTest, StartsTheListenerOnceMadeElsewhere) {
    lazy.Start(Hear(), nullptr);
    lazy.Start(Hear(), nullptr);  // asked again while it is made: still one start
    EXPECT_TRUE(lazy.Listening());
    FinishMaking();
    EXPECT_NE(microphone.madeOn, std::this_thread::get_id());
    ASSERT_EQ(microphone.starts, 1);
    microphone.levels({100, -40});
    EXPECT_EQ(heard, std::vector<double>{-40});
    EXPECT_EQ(lazy.NowMs(), 42);  // the listener's clock from now on
    lazy.Stop();
    EXPECT_FALSE(lazy.Listening());
}

// Stopped before it is made (a cue judged, a test episode dropped): it must not open then.
TEST_F(LazyRoomListenerTest, AListenerStoppedWhileMadeDoesNotStart) {
    lazy.Start(Hear(), nullptr);
    lazy.Stop();
    EXPECT_FALSE(lazy.Listening());
    FinishMaking();
    EXPECT_EQ(microphone.starts, 0);
    EXPECT_FALSE(lazy.Listening());
    lazy.Start(Hear(), nullptr);  // made by now: starts at once
    EXPECT_EQ(microphone.starts, 1);
    EXPECT_TRUE(lazy.Listening());
}

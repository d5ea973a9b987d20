#include "core/engine/lazy_audio_backend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_audio.h"

namespace {

using Notices = std::vector<std::string>;

// Hands out the test's fake, which so outlives the lazy back end's copy.
struct Forwarding : AudioBackend {
    explicit Forwarding(FakeAudioBackend& fake) : fake(fake) {}
    std::unique_ptr<AudioDevice> CreateDevice() override { return fake.CreateDevice(); }
    void ProbeOutput(ProbeAnswer answer) override { fake.ProbeOutput(std::move(answer)); }
    FakeAudioBackend& fake;
};

// A lazy back end over a fake one whose making waits until the test lets it finish, with the
// posted tasks kept for the test to run, as the window's event loop would.
class LazyBackendTest : public ::testing::Test {
protected:
    LazyBackendTest()
        : lazy_(
              [this] {
                  std::unique_lock lock(mutex_);
                  madeOn_ = std::this_thread::get_id();
                  released_.wait(lock, [this] { return release_; });
                  return std::unique_ptr<AudioBackend>(std::make_unique<Forwarding>(fake_));
              },
              [this](std::function<void()> task) {
                  {
                      const std::lock_guard lock(mutex_);
                      posted_.push_back(std::move(task));
                  }
                  postedChanged_.notify_all();
              }) {}

    void Release() {
        {
            const std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }

    // Waits for the back end to be made and its devices' hand-out posted, then runs what was
    // posted.
    void FinishMaking() {
        Release();
        WaitForPost();
        ASSERT_TRUE(lazy_.IsStarted());
        RunPosted();
    }

    void WaitForPost() {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(postedChanged_.wait_for(lock, std::chrono::seconds(30),
                                            [this] { return !posted_.empty(); }));
    }

    void RunPosted() {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard lock(mutex_);
            tasks.swap(posted_);
        }
        for (auto& task : tasks) {
            task();
        }
    }

    std::function<void(const DeviceResult&)> Record(const std::string& name) {
        return [this, name](const DeviceResult& result) {
            notices_.push_back(name + (result.ok ? " ended" : " failed: " + result.text));
        };
    }

    FakeAudioBackend fake_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::condition_variable postedChanged_;
    bool release_ = false;
    std::thread::id madeOn_;
    std::vector<std::function<void()>> posted_;
    Notices notices_;
    LazyAudioBackend lazy_;
};

// The first sound neither waits for the media layer nor loses a call: the device answers as one
// still readying its file, and the real device gets every call, in order, once it is made.
TEST_F(LazyBackendTest, ADeviceMadeBeforeTheBackEndPassesItsCallsOnInOrder) {
    std::unique_ptr<AudioDevice> device = lazy_.CreateDevice();
    EXPECT_TRUE(device->SetFadeIn(200).ok);
    EXPECT_TRUE(device->SetLeadIn(300).ok);
    int volume = 0;
    EXPECT_FALSE(device->GetVolume(volume).ok);  // nothing open yet
    EXPECT_FALSE(device->Play(Record("early")).ok);
    EXPECT_TRUE(device->Open("a.mp3").ok);
    EXPECT_TRUE(device->IsOpen());
    EXPECT_EQ(device->Mode(), PlayerMode::mpStopped);
    EXPECT_TRUE(device->SetVolume(1500).ok);
    EXPECT_TRUE(device->GetVolume(volume).ok);
    EXPECT_EQ(volume, 1000);
    EXPECT_TRUE(device->SetVolume(400).ok);
    EXPECT_TRUE(device->Play(Record("a")).ok);
    EXPECT_EQ(device->Mode(), PlayerMode::mpPlaying);
    EXPECT_TRUE(fake_.log.empty());

    FinishMaking();
    EXPECT_NE(madeOn_, std::this_thread::get_id());
    EXPECT_EQ(fake_.log,
              (std::vector<std::string>{"fade  200", "lead-in 300", "open a.mp3",
                                        "volume a.mp3 1500", "volume a.mp3 400", "play a.mp3"}));
    // From now on the calls go straight through, and the play's notice is the real one's.
    EXPECT_TRUE(device->SetVolume(300).ok);
    EXPECT_EQ(fake_.log.back(), "volume a.mp3 300");
    EXPECT_TRUE(notices_.empty());
    EXPECT_TRUE(fake_.EndPlaying());
    EXPECT_EQ(notices_, Notices{"a ended"});
}

// What the real device refuses when the calls are passed on ends the play through its notice,
// unless the play was over by then.
TEST_F(LazyBackendTest, APlayTheRealDeviceCannotStartEndsThroughItsNotice) {
    fake_.openFailures["bad.mp3"] = DeviceResult::Failure(5, "no output");
    const struct {
        const char* name;
        std::function<void(AudioDevice&, std::function<void(const DeviceResult&)>)> calls;
        Notices notices;
    } cases[] = {
        {"played",
         [](AudioDevice& d, auto notice) {
             d.Open("bad.mp3");
             d.Play(notice);
         },
         {"played failed: no output"}},
        {"played, then its volume set",
         [](AudioDevice& d, auto notice) {
             d.Open("bad.mp3");
             d.Play(notice);
             d.SetVolume(10);
         },
         {"played, then its volume set failed: no output"}},
        {"played, then stopped",
         [](AudioDevice& d, auto notice) {
             d.Open("bad.mp3");
             d.Play(notice);
             d.Stop();
         },
         {}},
        {"played, then closed",
         [](AudioDevice& d, auto notice) {
             d.Open("bad.mp3");
             d.Play(notice);
             d.Close();
         },
         {}},
        {"opened again on a good file",
         [](AudioDevice& d, auto notice) {
             d.Open("bad.mp3");
             d.Open("good.mp3");
             d.Play(notice);
         },
         {}},
    };
    std::vector<std::unique_ptr<AudioDevice>> devices;
    Notices expected;
    for (const auto& one : cases) {
        devices.push_back(lazy_.CreateDevice());
        one.calls(*devices.back(), Record(one.name));
        expected.insert(expected.end(), one.notices.begin(), one.notices.end());
    }
    FinishMaking();
    EXPECT_EQ(notices_, expected);
    EXPECT_EQ(fake_.Lines("play"), std::vector<std::string>{"good.mp3"});
}

// Devices keep their order across the moment the back end is made, and one dropped while it
// waited is never opened.
TEST_F(LazyBackendTest, DevicesKeepTheirOrderAndADroppedOneIsForgotten) {
    std::unique_ptr<AudioDevice> dropped = lazy_.CreateDevice();
    dropped->Open("dropped.mp3");
    std::unique_ptr<AudioDevice> first = lazy_.CreateDevice();
    first->Open("first.mp3");
    dropped.reset();
    Release();
    WaitForPost();
    // Made, but the waiting device has not had its real one yet: a new device waits behind it,
    // while an output check is answered at once.
    std::optional<DeviceResult> probed;
    lazy_.ProbeOutput([&](const DeviceResult& result) { probed = result; });
    ASSERT_TRUE(probed.has_value());
    EXPECT_TRUE(probed->ok);
    std::unique_ptr<AudioDevice> second = lazy_.CreateDevice();
    second->Open("second.mp3");
    EXPECT_TRUE(fake_.Lines("open").empty());
    WaitForPost();
    RunPosted();
    EXPECT_EQ(fake_.Lines("open"), (std::vector<std::string>{"first.mp3", "second.mp3"}));
    // Once none waits, a device is a real one at once.
    std::unique_ptr<AudioDevice> third = lazy_.CreateDevice();
    third->Open("third.mp3");
    EXPECT_EQ(fake_.Lines("open"),
              (std::vector<std::string>{"first.mp3", "second.mp3", "third.mp3"}));
}

// An output check asked before the back end is made waits for it off the asking thread and is
// answered on the devices' thread once it is made; without a way to post, it makes the back end
// where it is asked.
TEST_F(LazyBackendTest, AnOutputCheckIsAnsweredOnceTheBackEndIsMade) {
    fake_.probeResult = DeviceResult::Failure(EIO, "no sound server");
    std::vector<std::string> answers;
    lazy_.ProbeOutput([&](const DeviceResult& result) { answers.push_back(result.text); });
    lazy_.ProbeOutput([&](const DeviceResult& result) { answers.push_back(result.text); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(fake_.probes, 0);
    FinishMaking();
    EXPECT_EQ(answers, (std::vector<std::string>{"no sound server", "no sound server"}));
    EXPECT_NE(madeOn_, std::this_thread::get_id());
}

TEST(LazyAudioBackend, WithoutAWayToPostAnOutputCheckMakesTheBackEndWhereItIsAsked) {
    FakeAudioBackend fake;
    fake.probeResult = DeviceResult::Failure(EIO, "no sound server");
    int made = 0;
    LazyAudioBackend lazy([&] {
        ++made;
        return std::unique_ptr<AudioBackend>(std::make_unique<Forwarding>(fake));
    });
    EXPECT_FALSE(lazy.IsStarted());
    std::vector<std::string> answers;
    lazy.ProbeOutput([&](const DeviceResult& result) { answers.push_back(result.text); });
    EXPECT_TRUE(lazy.IsStarted());
    lazy.ProbeOutput([&](const DeviceResult& result) { answers.push_back(result.text); });
    EXPECT_EQ(answers, (std::vector<std::string>{"no sound server", "no sound server"}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(fake.probes, 2);
}

}  // namespace

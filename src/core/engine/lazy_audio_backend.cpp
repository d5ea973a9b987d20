#include "core/engine/lazy_audio_backend.h"

#include <algorithm>
#include <cerrno>

// A device handed out before the back end is made. It answers as a device whose file is still
// being readied would (an open succeeds, a play is playing), keeps each call, and passes the calls
// on in the same order to the real device once it has one. A play that the real device refuses
// then ends through its notice.
class WaitingAudioDevice : public AudioDevice {
public:
    explicit WaitingAudioDevice(LazyAudioBackend& backend) : backend_(&backend) {}
    ~WaitingAudioDevice() override {
        if (backend_ != nullptr) {
            backend_->Forget(this);
        }
    }
    WaitingAudioDevice(const WaitingAudioDevice&) = delete;
    WaitingAudioDevice& operator=(const WaitingAudioDevice&) = delete;

    // Called as the last thing done with this device: the notice of a play that could not start
    // may destroy it.
    void Attach(std::unique_ptr<AudioDevice> real);
    // The back end is going away first.
    void Orphan() { backend_ = nullptr; }

    DeviceResult Open(const std::string& path) override {
        if (real_) {
            return real_->Open(path);
        }
        Keep(Kind::File, [path](AudioDevice& device) { return device.Open(path); });
        open_ = true;
        mode_ = PlayerMode::mpStopped;
        volume_ = 1000;
        return DeviceResult::Success();
    }
    DeviceResult Close() override {
        if (real_) {
            return real_->Close();
        }
        Keep(Kind::File, [](AudioDevice& device) { return device.Close(); });
        open_ = false;
        mode_ = PlayerMode::mpUnknown;
        return DeviceResult::Success();
    }
    bool IsOpen() const override { return real_ ? real_->IsOpen() : open_; }
    DeviceResult Play(std::function<void(const DeviceResult&)> notice) override {
        if (real_) {
            return real_->Play(std::move(notice));
        }
        if (!open_) {
            return NotOpen();
        }
        calls_.push_back({Kind::Play, {}, std::move(notice)});
        mode_ = PlayerMode::mpPlaying;
        return DeviceResult::Success();
    }
    DeviceResult Stop() override {
        if (real_) {
            return real_->Stop();
        }
        if (!open_) {
            return NotOpen();
        }
        Keep(Kind::Stop, [](AudioDevice& device) { return device.Stop(); });
        mode_ = PlayerMode::mpStopped;
        return DeviceResult::Success();
    }
    PlayerMode Mode() override {
        if (real_) {
            return real_->Mode();
        }
        return open_ ? mode_ : PlayerMode::mpUnknown;
    }
    DeviceResult SetVolume(int volume) override {
        if (real_) {
            return real_->SetVolume(volume);
        }
        if (!open_) {
            return NotOpen();
        }
        volume_ = std::clamp(volume, 0, 1000);
        Keep(Kind::Setting, [volume](AudioDevice& device) { return device.SetVolume(volume); });
        return DeviceResult::Success();
    }
    DeviceResult GetVolume(int& volume) override {
        if (real_) {
            return real_->GetVolume(volume);
        }
        if (!open_) {
            return NotOpen();
        }
        volume = volume_;
        return DeviceResult::Success();
    }
    DeviceResult SetFadeIn(int milliseconds) override {
        if (real_) {
            return real_->SetFadeIn(milliseconds);
        }
        Keep(Kind::Setting,
             [milliseconds](AudioDevice& device) { return device.SetFadeIn(milliseconds); });
        return DeviceResult::Success();
    }
    DeviceResult SetLeadIn(int milliseconds) override {
        if (real_) {
            return real_->SetLeadIn(milliseconds);
        }
        Keep(Kind::Setting,
             [milliseconds](AudioDevice& device) { return device.SetLeadIn(milliseconds); });
        return DeviceResult::Success();
    }

private:
    // What a kept call does to a play asked for before it.
    enum class Kind {
        Setting,  // a volume, fade-in or lead-in: nothing
        File,     // an open or close: ends it, and decides what a later play finds
        Stop,     // ends it
        Play,     // ends it, and starts another
    };
    struct Call {
        Kind kind;
        std::function<DeviceResult(AudioDevice&)> run;        // all but a play
        std::function<void(const DeviceResult&)> playNotice;  // a play
    };

    void Keep(Kind kind, std::function<DeviceResult(AudioDevice&)> run) {
        calls_.push_back({kind, std::move(run), {}});
    }
    static DeviceResult NotOpen() { return DeviceResult::Failure(EBADF, "No sound file is open."); }

    LazyAudioBackend* backend_;  // null once attached or orphaned
    std::unique_ptr<AudioDevice> real_;
    std::vector<Call> calls_;
    bool open_ = false;
    PlayerMode mode_ = PlayerMode::mpUnknown;
    int volume_ = 1000;
};

void WaitingAudioDevice::Attach(std::unique_ptr<AudioDevice> real) {
    backend_ = nullptr;
    real_ = std::move(real);
    // The notice of the last play, if it failed and nothing after it (a stop, a close, another
    // open or play) made it moot; it is told why the open failed, if it did.
    std::function<void(const DeviceResult&)> failedNotice;
    DeviceResult failure;
    DeviceResult openResult;
    const std::vector<Call> calls = std::move(calls_);
    calls_.clear();
    for (const Call& call : calls) {
        if (call.kind != Kind::Setting) {
            failedNotice = nullptr;
        }
        if (call.kind != Kind::Play) {
            const DeviceResult result = call.run(*real_);
            if (call.kind == Kind::File) {
                openResult = result;
            }
            continue;
        }
        // A file that could not be opened is not played: the play ends with the open's error.
        const DeviceResult result = openResult.ok ? real_->Play(call.playNotice) : openResult;
        if (!result.ok) {
            failedNotice = call.playNotice;
            failure = result;
        }
    }
    if (failedNotice) {
        failedNotice(failure);
    }
}

LazyAudioBackend::LazyAudioBackend(Factory make, Post post)
    : make_(std::move(make)), post_(std::move(post)) {}

LazyAudioBackend::~LazyAudioBackend() {
    *alive_ = false;
    for (WaitingAudioDevice* device : waiting_) {
        device->Orphan();
    }
    if (maker_.joinable()) {
        maker_.join();
    }
}

void LazyAudioBackend::Prepare() {
    const std::lock_guard lock(mutex_);
    if (made_ || making_) {
        return;
    }
    making_ = true;
    maker_ = std::thread([this] { Made(make_()); });
}

AudioBackend& LazyAudioBackend::Real() {
    std::unique_lock lock(mutex_);
    if (!made_ && !making_) {
        making_ = true;
        lock.unlock();
        Made(make_());
        lock.lock();
    }
    madeChanged_.wait(lock, [this] { return made_.load(); });
    return *real_;
}

void LazyAudioBackend::Made(std::unique_ptr<AudioBackend> backend) {
    {
        const std::lock_guard lock(mutex_);
        real_ = std::move(backend);
        made_ = true;
    }
    madeChanged_.notify_all();
    if (post_) {
        post_([this, alive = alive_] {
            if (*alive) {
                HandOutDevices();
            }
        });
    }
}

void LazyAudioBackend::HandOutDevices() {
    // One at a time: a play that could not start ends through its notice, which may destroy
    // other waiting devices or make new ones.
    while (!waiting_.empty()) {
        WaitingAudioDevice* device = waiting_.front();
        waiting_.erase(waiting_.begin());
        device->Attach(real_->CreateDevice());
    }
    std::vector<ProbeAnswer> probes = std::move(waitingProbes_);
    waitingProbes_.clear();
    for (ProbeAnswer& answer : probes) {
        real_->ProbeOutput(std::move(answer));
    }
}

void LazyAudioBackend::ProbeOutput(ProbeAnswer answer) {
    if (!post_ || (made_ && waitingProbes_.empty())) {
        Real().ProbeOutput(std::move(answer));
        return;
    }
    Prepare();
    waitingProbes_.push_back(std::move(answer));
}

void LazyAudioBackend::Forget(WaitingAudioDevice* device) {
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), device), waiting_.end());
}

std::unique_ptr<AudioDevice> LazyAudioBackend::CreateDevice() {
    // A device made before the waiting ones are handed theirs waits too, so that calls keep their
    // order across devices.
    if (!post_ || (made_ && waiting_.empty())) {
        return Real().CreateDevice();
    }
    Prepare();
    auto device = std::make_unique<WaitingAudioDevice>(*this);
    waiting_.push_back(device.get());
    return device;
}

/*
 * A fake audio back end for tests. Each FakeAudioDevice registers itself in its backend's devices
 * list when built and leaves it when destroyed, so the backend can find the one playing. Device
 * calls append lines to the shared log, openFailures makes chosen Opens fail, and a play stays
 * pending until the test calls EndPlaying or End. That call runs the notice Play stored.
 */
#include "fake_audio.h"

#include <algorithm>

FakeAudioDevice::FakeAudioDevice(FakeAudioBackend& backend) : backend_(backend) {
    backend_.devices.push_back(this);
}

FakeAudioDevice::~FakeAudioDevice() {
    auto& all = backend_.devices;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

DeviceResult FakeAudioDevice::Open(const std::string& path) {
    // Logged before the failure check, so failed opens also show in the log.
    backend_.log.push_back("open " + path);
    const auto failure = backend_.openFailures.find(path);
    if (failure != backend_.openFailures.end()) {
        return failure->second;
    }
    path_ = path;
    open_ = true;
    // A successful open starts stopped at volume 1000, whatever the device held before.
    mode_ = PlayerMode::mpStopped;
    volume_ = 1000;
    return DeviceResult::Success();
}

DeviceResult FakeAudioDevice::Close() {
    backend_.log.push_back("close " + path_);
    open_ = false;
    // Dropping the notice means a later End on this device returns false.
    notice_ = nullptr;
    return DeviceResult::Success();
}

DeviceResult FakeAudioDevice::Play(std::function<void(const DeviceResult&)> notice) {
    backend_.log.push_back("play " + path_);
    notice_ = std::move(notice);
    mode_ = PlayerMode::mpPlaying;
    return DeviceResult::Success();
}

DeviceResult FakeAudioDevice::Stop() {
    backend_.log.push_back("stop " + path_);
    notice_ = nullptr;
    mode_ = PlayerMode::mpStopped;
    return DeviceResult::Success();
}

DeviceResult FakeAudioDevice::SetVolume(int volume) {
    if (!open_) {
        // Refused without a log line, so the log shows only volumes that took effect.
        return DeviceResult::Failure(263, "not open");
    }
    backend_.log.push_back("volume " + path_ + " " + std::to_string(volume));
    volume_ = volume;
    return DeviceResult::Success();
}

DeviceResult FakeAudioDevice::GetVolume(int& volume) {
    if (!open_) {
        return DeviceResult::Failure(263, "not open");
    }
    volume = volume_;
    return DeviceResult::Success();
}

DeviceResult FakeAudioDevice::SetFadeIn(int milliseconds) {
    backend_.log.push_back("fade " + path_ + " " + std::to_string(milliseconds));
    return DeviceResult::Success();
}

// Logged with the file the next Open names, which the lead-in is for.
DeviceResult FakeAudioDevice::SetLeadIn(int milliseconds) {
    backend_.log.push_back("lead-in " + std::to_string(milliseconds));
    return DeviceResult::Success();
}

bool FakeAudioDevice::End(const DeviceResult& result) {
    // The notice is moved out and the member cleared before the call, because the notice may
    // destroy this device. No member is touched after it runs.
    auto notice = std::move(notice_);
    notice_ = nullptr;
    if (!notice) {
        return false;
    }
    mode_ = PlayerMode::mpStopped;
    notice(result);  // may destroy this device
    return true;
}

std::unique_ptr<AudioDevice> FakeAudioBackend::CreateDevice() {
    return std::make_unique<FakeAudioDevice>(*this);
}

FakeAudioDevice* FakeAudioBackend::PlayingDevice() const {
    // Returns the first device, in creation order, whose mode is playing; a closed device reports
    // mpUnknown and is never picked.
    for (FakeAudioDevice* device : devices) {
        if (device->Mode() == PlayerMode::mpPlaying) {
            return device;
        }
    }
    return nullptr;
}

bool FakeAudioBackend::EndPlaying(const DeviceResult& result) {
    FakeAudioDevice* device = PlayingDevice();
    return device != nullptr && device->End(result);
}

std::vector<std::string> FakeAudioBackend::Lines(const std::string& word) const {
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        // The space after the word keeps "open" from matching other words that start with it. For
        // example, "volume /a.mp3 500" with word "volume" gives "/a.mp3 500".
        if (line.rfind(word + " ", 0) == 0) {
            lines.push_back(line.substr(word.size() + 1));
        }
    }
    return lines;
}

#include "core/sound/mp3_player.h"

#include "core/sound/id3_tag.h"
#include "core/util/text_utils.h"

Mp3Player::Mp3Player(const std::string& fileName, AudioBackend& backend)
    : device_(backend.CreateDevice()), fileName_(fileName) {
    // A file that cannot be read (missing, a folder, a pipe named like a sound) fails here, before
    // any device is asked to open it: the tag reader reads only regular files.
    Id3v1Block tag{};
    ThrowOnDeviceError(ReadId3Tag(fileName_, tag));
}

Mp3Player::~Mp3Player() = default;

void Mp3Player::Play() {
    if (!DeviceOpen()) {
        OpenDevice();
    }
    if (State() == PlayerMode::mpPlaying) {
        // Playing again means from the start (Stop closes the device, so open it anew).
        Stop();
        OpenDevice();
    }
    ThrowOnDeviceError(
        device_->Play([this](const DeviceResult& result) { OnDeviceNotice(result); }));
}

void Mp3Player::Stop() {
    if (!DeviceOpen()) {
        return;
    }
    ThrowOnDeviceError(device_->Stop());
    CloseDevice();
}

PlayerMode Mp3Player::State() {
    return DeviceOpen() ? device_->Mode() : PlayerMode::mpUnknown;
}

int Mp3Player::SetVolume(int volume) {
    const DeviceResult result = device_->SetVolume(volume);
    return result.ok ? 0 : (result.code != 0 ? result.code : -1);
}

std::string Mp3Player::DeviceErrorText(const DeviceResult& result) {
    const std::string text = result.text.empty() ? "Unknown error code" : result.text;
    return IntToText(result.code) + " - " + text;
}

void Mp3Player::OpenDevice() {
    CloseDevice();  // a player never holds two devices
    ThrowOnDeviceError(device_->Open(fileName_));
}

void Mp3Player::CloseDevice() {
    if (DeviceOpen()) {
        ThrowOnDeviceError(device_->Close());
    }
}

void Mp3Player::ThrowOnDeviceError(const DeviceResult& result) {
    if (!result.ok) {
        throw AudioDeviceError(DeviceErrorText(result));
    }
}

void Mp3Player::OnDeviceNotice(const DeviceResult& result) {
    // This runs inside the event loop: nothing may escape from here. The handlers are copied
    // first and called last, because either may destroy this player.
    try {
        Stop();
    } catch (const AudioDeviceError&) {
        // The device is finished with this file either way.
    }
    if (result.ok) {
        const PlayCompleteHandler handler = onPlayComplete_;
        if (handler) {
            handler(this);
        }
    } else {
        const PlayFailedHandler handler = onPlayFailed_;
        if (handler) {
            handler(this, DeviceErrorText(result));
        }
    }
}

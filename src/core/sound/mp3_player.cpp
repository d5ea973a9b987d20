#include "core/sound/mp3_player.h"

#include "core/util/text_utils.h"

Mp3Player::Mp3Player(const std::string& fileName, AudioBackend& backend)
    : backend_(backend), device_(backend.CreateDevice()), fileName_(fileName) {
    ReadTag();
    ReadLength();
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
    if (onProgress_) {
        progressTimer_ = backend_.CreateProgressTimer();
        progressTimer_->Start([this] { OnProgressTimer(); });
    }
}

void Mp3Player::Stop() {
    if (!DeviceOpen()) {
        return;
    }
    ThrowOnDeviceError(device_->Stop());
    progressTimer_.reset();
    CloseDevice();
}

void Mp3Player::Pause() {
    if (DeviceOpen() && State() == PlayerMode::mpPlaying) {
        ThrowOnDeviceError(device_->Pause());
        if (progressTimer_) {
            progressTimer_->Pause();
        }
    }
}

void Mp3Player::Resume() {
    if (DeviceOpen() && State() == PlayerMode::mpPaused) {
        ThrowOnDeviceError(device_->Resume());
        if (progressTimer_) {
            progressTimer_->Resume();
        }
    }
}

PlayerMode Mp3Player::State() {
    return DeviceOpen() ? device_->Mode() : PlayerMode::mpUnknown;
}

int Mp3Player::SetVolume(int volume) {
    const DeviceResult result = device_->SetVolume(volume);
    return result.ok ? 0 : (result.code != 0 ? result.code : -1);
}

int Mp3Player::Volume() {
    int volume = 0;
    return device_->GetVolume(volume).ok ? volume : 0;
}

std::string Mp3Player::BaseName() const {
    const size_t slash = fileName_.find_last_of('/');
    std::string name = slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

std::string Mp3Player::FolderPath() const {
    const size_t slash = fileName_.find_last_of('/');
    return slash == std::string::npos ? "" : fileName_.substr(0, slash + 1);
}

std::string Mp3Player::Title() const {
    return Id3Text(tag_, id3::kTitle, id3::kTextWidth);
}
std::string Mp3Player::Artist() const {
    return Id3Text(tag_, id3::kArtist, id3::kTextWidth);
}
std::string Mp3Player::Album() const {
    return Id3Text(tag_, id3::kAlbum, id3::kTextWidth);
}
std::string Mp3Player::Year() const {
    return Id3Text(tag_, id3::kYear, id3::kYearWidth);
}
std::string Mp3Player::Comment() const {
    return Id3Text(tag_, id3::kComment, id3::kCommentWidth);
}

std::string Mp3Player::DeviceErrorText(const DeviceResult& result) {
    const std::string text = result.text.empty() ? "Unknown error code" : result.text;
    return IntToText(result.code) + " - " + text;
}

void Mp3Player::ReadTag() {
    // A file that cannot be read is a device error too: the caller handles one kind of failure.
    ThrowOnDeviceError(ReadId3Tag(fileName_, tag_));
}

void Mp3Player::ReadLength() {
    OpenDevice();
    int64_t milliseconds = 0;
    try {
        ThrowOnDeviceError(device_->LengthMs(milliseconds));
    } catch (...) {
        CloseDevice();
        throw;
    }
    CloseDevice();
    lengthInSeconds_ = static_cast<int>(milliseconds / 1000);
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

void Mp3Player::OnProgressTimer() {
    try {
        int64_t milliseconds = 0;
        if (DeviceOpen()) {
            ThrowOnDeviceError(device_->PositionMs(milliseconds));
        }
        const int seconds = static_cast<int>(milliseconds / 1000);
        const PlayProgressHandler handler = onProgress_;
        if (handler) {
            handler(this, seconds);
        }
    } catch (const AudioDeviceError&) {
        progressTimer_.reset();  // a failing report ends the reports, silently
    }
}

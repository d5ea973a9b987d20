#include "core/sound/mp3_player.h"

#include "core/util/text_utils.h"

TcmxMP3::TcmxMP3(const std::string& fileName, AudioBackend& backend)
    : backend_(backend), device_(backend.CreateDevice()), fileName_(fileName) {
    id3Get();
    mciLgthInSecs();
}

TcmxMP3::~TcmxMP3() = default;

void TcmxMP3::Play() {
    if (!DeviceOpen()) {
        mciOpen();
    }
    if (getState() == TMPMode::mpPlaying) {
        // Playing again means from the start (Stop closes the device, so open it anew).
        Stop();
        mciOpen();
    }
    mciCheckError(device_->Play([this](const DeviceResult& result) { mciNotifyEvent(result); }));
    if (onProgress_) {
        progressTimer_ = backend_.CreateProgressTimer();
        progressTimer_->Start([this] { OnProgressTimer(); });
    }
}

void TcmxMP3::Stop() {
    if (!DeviceOpen()) {
        return;
    }
    mciCheckError(device_->Stop());
    progressTimer_.reset();
    mciClose();
}

void TcmxMP3::Pause() {
    if (DeviceOpen() && getState() == TMPMode::mpPlaying) {
        mciCheckError(device_->Pause());
        if (progressTimer_) {
            progressTimer_->Pause();
        }
    }
}

void TcmxMP3::Resume() {
    if (DeviceOpen() && getState() == TMPMode::mpPaused) {
        mciCheckError(device_->Resume());
        if (progressTimer_) {
            progressTimer_->Resume();
        }
    }
}

TMPMode TcmxMP3::getState() {
    return DeviceOpen() ? device_->Mode() : TMPMode::mpUnknown;
}

int TcmxMP3::SetMPVolume(int volume) {
    const DeviceResult result = device_->SetVolume(volume);
    return result.ok ? 0 : (result.code != 0 ? result.code : -1);
}

int TcmxMP3::GetMPVolume() {
    int volume = 0;
    return device_->GetVolume(volume).ok ? volume : 0;
}

std::string TcmxMP3::getFileName() const {
    const size_t slash = fileName_.find_last_of('/');
    std::string name = slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

std::string TcmxMP3::getFilePath() const {
    const size_t slash = fileName_.find_last_of('/');
    return slash == std::string::npos ? "" : fileName_.substr(0, slash + 1);
}

std::string TcmxMP3::getTitle() const {
    return Id3Text(tag_, id3::kTitle, id3::kTextWidth);
}
std::string TcmxMP3::getArtist() const {
    return Id3Text(tag_, id3::kArtist, id3::kTextWidth);
}
std::string TcmxMP3::getAlbum() const {
    return Id3Text(tag_, id3::kAlbum, id3::kTextWidth);
}
std::string TcmxMP3::getYear() const {
    return Id3Text(tag_, id3::kYear, id3::kYearWidth);
}
std::string TcmxMP3::getComment() const {
    return Id3Text(tag_, id3::kComment, id3::kCommentWidth);
}

std::string TcmxMP3::mciGetErrorMessage(const DeviceResult& result) {
    const std::string text = result.text.empty() ? "Unknown error code" : result.text;
    return IntToText(result.code) + " - " + text;
}

void TcmxMP3::id3Get() {
    // A file that cannot be read is a device error too: the caller handles one kind of failure.
    mciCheckError(ReadId3Tag(fileName_, tag_));
}

void TcmxMP3::mciLgthInSecs() {
    mciOpen();
    int64_t milliseconds = 0;
    try {
        mciCheckError(device_->LengthMs(milliseconds));
    } catch (...) {
        mciClose();
        throw;
    }
    mciClose();
    lengthInSeconds_ = static_cast<int>(milliseconds / 1000);
}

void TcmxMP3::mciOpen() {
    mciClose();  // a player never holds two devices
    mciCheckError(device_->Open(fileName_));
}

void TcmxMP3::mciClose() {
    if (DeviceOpen()) {
        mciCheckError(device_->Close());
    }
}

void TcmxMP3::mciCheckError(const DeviceResult& result) {
    if (!result.ok) {
        throw eMciDeviceError(mciGetErrorMessage(result));
    }
}

void TcmxMP3::mciNotifyEvent(const DeviceResult& result) {
    // This runs inside the event loop: nothing may escape from here. The handlers are copied
    // first and called last, because either may destroy this player.
    try {
        Stop();
    } catch (const eMciDeviceError&) {
        // The device is finished with this file either way.
    }
    if (result.ok) {
        const TcmxPlayComplete handler = onPlayComplete_;
        if (handler) {
            handler(this);
        }
    } else {
        const TcmxPlayFailed handler = onPlayFailed_;
        if (handler) {
            handler(this, mciGetErrorMessage(result));
        }
    }
}

void TcmxMP3::OnProgressTimer() {
    try {
        int64_t milliseconds = 0;
        if (DeviceOpen()) {
            mciCheckError(device_->PositionMs(milliseconds));
        }
        const int seconds = static_cast<int>(milliseconds / 1000);
        const TcmxPlayProgress handler = onProgress_;
        if (handler) {
            handler(this, seconds);
        }
    } catch (const eMciDeviceError&) {
        progressTimer_.reset();  // a failing report ends the reports, silently
    }
}

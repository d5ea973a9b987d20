#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/sound/audio_device.h"
#include "core/sound/audio_device_error.h"

// Plays one MP3 file through an audio device. Made on a readable file, it holds no device until
// Play. When the file has played to its end the player closes its device and calls the
// play-complete handler, as the last thing it does: the handler may destroy the player. A Stop
// never leads to a completion call.
//
// Device failures throw AudioDeviceError ("<code> - <description>"), except SetVolume.
class Mp3Player {
public:
    using PlayCompleteHandler = std::function<void(Mp3Player* sender)>;
    // Called instead of the play-complete handler when playing ends with an error.
    using PlayFailedHandler = std::function<void(Mp3Player* sender, const std::string& error)>;

    // Throws AudioDeviceError when the file cannot be read.
    Mp3Player(const std::string& fileName, AudioBackend& backend);
    // Releases the device; owners call Stop first.
    ~Mp3Player();
    Mp3Player(const Mp3Player&) = delete;
    Mp3Player& operator=(const Mp3Player&) = delete;

    // Opens the device if needed and plays from the start (a player already playing restarts).
    // Throws AudioDeviceError when the device cannot open or play the file.
    void Play();
    // If a device is open: stops and closes it.
    void Stop();
    // mpUnknown while no device is open.
    PlayerMode State();
    // 0..1000 (1000: the file's full level); answers 0 or the device's error code, never throws.
    int SetVolume(int volume);

    const std::string& fileName() const { return fileName_; }

    void SetOnPlayComplete(PlayCompleteHandler handler) { onPlayComplete_ = std::move(handler); }
    void SetOnPlayFailed(PlayFailedHandler handler) { onPlayFailed_ = std::move(handler); }

    // The text of a failed device command: "<code> - <description>".
    static std::string DeviceErrorText(const DeviceResult& result);

private:
    // Opens a device on the file, closing any open one first: a player never holds two.
    void OpenDevice();
    void CloseDevice();
    // Throws AudioDeviceError for a failed device command.
    static void ThrowOnDeviceError(const DeviceResult& result);
    // The device's end-of-play notice.
    void OnDeviceNotice(const DeviceResult& result);
    bool DeviceOpen() const { return device_->IsOpen(); }

    std::unique_ptr<AudioDevice> device_;
    std::string fileName_;
    PlayCompleteHandler onPlayComplete_;
    PlayFailedHandler onPlayFailed_;
};

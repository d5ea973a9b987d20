#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/sound/audio_device.h"
#include "core/sound/audio_device_error.h"
#include "core/sound/id3_tag.h"

// Plays one MP3 file through an audio device. Made on a file, it reads the file's ID3v1 tag and
// learns its length, then holds no device until Play. When the file has played to its end the
// player closes its device and calls the play-complete handler, as the last thing it does: the
// handler may destroy the player. A Stop never leads to a completion call.
//
// Device failures throw AudioDeviceError ("<code> - <description>"), except the two volume calls.
class Mp3Player {
public:
    using PlayCompleteHandler = std::function<void(Mp3Player* sender)>;
    // Called instead of the play-complete handler when playing ends with an error.
    using PlayFailedHandler = std::function<void(Mp3Player* sender, const std::string& error)>;
    using PlayProgressHandler = std::function<void(Mp3Player* sender, int seconds)>;

    // Throws AudioDeviceError when the file cannot be read or opened by the device.
    Mp3Player(const std::string& fileName, AudioBackend& backend);
    // Releases the device; owners call Stop first.
    ~Mp3Player();
    Mp3Player(const Mp3Player&) = delete;
    Mp3Player& operator=(const Mp3Player&) = delete;

    // Opens the device if needed and plays from the start (a player already playing restarts).
    void Play();
    // If a device is open: stops, ends progress reports, closes the device.
    void Stop();
    // Only while playing.
    void Pause();
    // Only while paused.
    void Resume();
    // mpUnknown while no device is open.
    PlayerMode State();
    // 0..1000 (1000: the file's full level); answers 0 or the device's error code, never throws.
    int SetVolume(int volume);
    // The device's volume; 0 when it cannot be read.
    int Volume();

    int LengthInSeconds() const { return lengthInSeconds_; }
    // The file's name without folder and extension.
    std::string BaseName() const;
    // The file's folder, with its trailing "/".
    std::string FolderPath() const;
    const std::string& fileName() const { return fileName_; }
    std::string Title() const;
    std::string Artist() const;
    std::string Album() const;
    std::string Year() const;
    std::string Comment() const;
    uint8_t Track() const { return tag_[id3::kTrack]; }
    uint8_t GenreIndex() const { return tag_[id3::kGenre]; }
    static int MaxGenreId() { return kMaxGenreId; }
    static std::string GenreText(int genre) { return Id3GenreText(genre); }
    const Id3v1Block& tag() const { return tag_; }

    // Writes a new ID3v1 tag into the file (texts cut to their fields' widths). Throws
    // std::system_error when the file cannot be written.
    void RewriteTag(const std::string& title, const std::string& artist, const std::string& album,
                    const std::string& comment, int year, uint8_t track, uint8_t genre);
    // Moves the file to <folder>/<name>.mp3, never over an existing file; on success the player
    // follows the file.
    bool MoveToFolder(const std::string& folder, const std::string& name);

    void SetOnPlayComplete(PlayCompleteHandler handler) { onPlayComplete_ = std::move(handler); }
    void SetOnPlayFailed(PlayFailedHandler handler) { onPlayFailed_ = std::move(handler); }
    // Reports the position in whole seconds at once and then about once a second while playing.
    void SetOnProgress(PlayProgressHandler handler) { onProgress_ = std::move(handler); }

    // The text of a failed device command: "<code> - <description>".
    static std::string DeviceErrorText(const DeviceResult& result);

private:
    void ReadTag();
    void WriteTag(const Id3v1Block& tag);
    // Learns the file's length: opens a device, asks it in milliseconds, closes it again.
    void ReadLength();
    // Opens a device on the file, closing any open one first: a player never holds two.
    void OpenDevice();
    void CloseDevice();
    // Throws AudioDeviceError for a failed device command.
    static void ThrowOnDeviceError(const DeviceResult& result);
    // The device's end-of-play notice.
    void OnDeviceNotice(const DeviceResult& result);
    void OnProgressTimer();
    bool DeviceOpen() const { return device_->IsOpen(); }

    AudioBackend& backend_;
    std::unique_ptr<AudioDevice> device_;
    std::string fileName_;
    Id3v1Block tag_{};
    int lengthInSeconds_ = 0;
    PlayProgressHandler onProgress_;
    PlayCompleteHandler onPlayComplete_;
    PlayFailedHandler onPlayFailed_;
    // Present only while a play with a progress handler runs.
    std::unique_ptr<ProgressTimer> progressTimer_;
};

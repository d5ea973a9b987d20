#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/sound/audio_device.h"
#include "core/sound/id3_tag.h"
#include "core/sound/mci_error.h"

// Plays one MP3 file through an audio device. Made on a file, it reads the file's ID3v1 tag and
// learns its length, then holds no device until Play. When the file has played to its end the
// player closes its device and calls the play-complete handler, as the last thing it does: the
// handler may destroy the player. A Stop never leads to a completion call.
//
// Device failures throw eMciDeviceError ("<code> - <description>"), except the two volume calls.
class TcmxMP3 {
public:
    using TcmxPlayComplete = std::function<void(TcmxMP3* sender)>;
    // Called instead of the play-complete handler when playing ends with an error.
    using TcmxPlayFailed = std::function<void(TcmxMP3* sender, const std::string& error)>;
    using TcmxPlayProgress = std::function<void(TcmxMP3* sender, int aSecs)>;

    // Throws eMciDeviceError when the file cannot be read or opened by the device.
    TcmxMP3(const std::string& fileName, AudioBackend& backend);
    // Releases the device; owners call Stop first.
    ~TcmxMP3();
    TcmxMP3(const TcmxMP3&) = delete;
    TcmxMP3& operator=(const TcmxMP3&) = delete;

    // Opens the device if needed and plays from the start (a player already playing restarts).
    void Play();
    // If a device is open: stops, ends progress reports, closes the device.
    void Stop();
    // Only while playing.
    void Pause();
    // Only while paused.
    void Resume();
    // mpUnknown while no device is open.
    TMPMode getState();
    // 0..1000 (1000: the file's full level); answers 0 or the device's error code, never throws.
    int SetMPVolume(int volume);
    // The device's volume; 0 when it cannot be read.
    int GetMPVolume();

    int getLengthInSeconds() const { return lengthInSeconds_; }
    // The file's name without folder and extension.
    std::string getFileName() const;
    // The file's folder, with its trailing "/".
    std::string getFilePath() const;
    const std::string& fileName() const { return fileName_; }
    std::string getTitle() const;
    std::string getArtist() const;
    std::string getAlbum() const;
    std::string getYear() const;
    std::string getComment() const;
    uint8_t getTrack() const { return tag_[id3::kTrack]; }
    uint8_t getGenreNdx() const { return tag_[id3::kGenre]; }
    static int MaxGenreID() { return kMaxGenreId; }
    static std::string getGenreText(int genre) { return Id3GenreText(genre); }
    const TcmxID3& tag() const { return tag_; }

    // Writes a new ID3v1 tag into the file (texts cut to their fields' widths). Throws
    // std::system_error when the file cannot be written.
    void ChgID3(const std::string& title, const std::string& artist, const std::string& album,
                const std::string& comment, int year, uint8_t track, uint8_t genre);
    // Moves the file to <folder>/<name>.mp3, never over an existing file; on success the player
    // follows the file.
    bool ChgFilePath(const std::string& folder, const std::string& name);

    void SetOnPlayComplete(TcmxPlayComplete handler) { onPlayComplete_ = std::move(handler); }
    void SetOnPlayFailed(TcmxPlayFailed handler) { onPlayFailed_ = std::move(handler); }
    // Reports the position in whole seconds at once and then about once a second while playing.
    void SetOnProgress(TcmxPlayProgress handler) { onProgress_ = std::move(handler); }

    // The text of a failed device command: "<code> - <description>".
    static std::string mciGetErrorMessage(const DeviceResult& result);

private:
    void id3Get();
    void id3Put(const TcmxID3& tag);
    // Learns the file's length: opens a device, asks it in milliseconds, closes it again.
    void mciLgthInSecs();
    // Opens a device on the file, closing any open one first: a player never holds two.
    void mciOpen();
    void mciClose();
    // Throws eMciDeviceError for a failed device command.
    static void mciCheckError(const DeviceResult& result);
    // The device's end-of-play notice.
    void mciNotifyEvent(const DeviceResult& result);
    void OnProgressTimer();
    bool DeviceOpen() const { return device_->IsOpen(); }

    AudioBackend& backend_;
    std::unique_ptr<AudioDevice> device_;
    std::string fileName_;
    TcmxID3 tag_{};
    int lengthInSeconds_ = 0;
    TcmxPlayProgress onProgress_;
    TcmxPlayComplete onPlayComplete_;
    TcmxPlayFailed onPlayFailed_;
    // Present only while a play with a progress handler runs.
    std::unique_ptr<ProgressTimer> progressTimer_;
};

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

// The player's state as the audio device reports it.
enum class PlayerMode {
    mpNotReady,
    mpStopped,
    mpPlaying,
    mpRecording,
    mpSeeking,
    mpPaused,
    mpOpen,
    mpUnknown
};

// The outcome of one device command: ok, or an error code with the system's description.
struct DeviceResult {
    bool ok = true;
    int code = 0;
    std::string text;

    static DeviceResult Success() { return {}; }
    static DeviceResult Failure(int code, std::string text) {
        return {false, code, std::move(text)};
    }
};

// One sound output for one file at a time: what the sound queue's players need to play a file to
// its end at a volume, and nothing more. Every call, and every notice, happens on the
// user-interface thread; no call blocks for longer than a few seconds.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Opens the file, ready to play from its start (closing any file open before). It may answer
    // before the file is ready, so the caller's thread never waits on the sound output: an error
    // found after it answered is Play's answer, or ends the play through Play's notice.
    virtual DeviceResult Open(const std::string& path) = 0;
    virtual DeviceResult Close() = 0;
    virtual bool IsOpen() const = 0;
    // Starts playing. `notice` is called once, later, from the event loop: with a success
    // result when the file has played to its end, or with the error that ended playing early.
    // After Stop or Close, or once the device is destroyed, it is never called. The device does
    // nothing after calling it, so the notice may destroy the device.
    virtual DeviceResult Play(std::function<void(const DeviceResult&)> notice) = 0;
    virtual DeviceResult Stop() = 0;
    virtual PlayerMode Mode() = 0;
    // 0..1000, where 1000 is the file's full level. Refused while no file is open.
    virtual DeviceResult SetVolume(int volume) = 0;
    virtual DeviceResult GetVolume(int& volume) = 0;
    // Milliseconds over which the files opened from now on rise from silence to the volume when
    // played; 0 starts them at the volume at once. Kept until changed, also while no file is open.
    virtual DeviceResult SetFadeIn(int milliseconds) = 0;
    // Milliseconds of silence the output is fed before the next file opened starts to sound, so an
    // output that wakes up late (Bluetooth, HDMI) wakes on silence; 0 adds nothing. Used by the
    // next Open only.
    virtual DeviceResult SetLeadIn(int milliseconds) = 0;
};

// Makes the devices the players use: the GStreamer back end in the program, a fake one in tests.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::unique_ptr<AudioDevice> CreateDevice() = 0;
    // Makes sure a sound could be played now on the output sounds go to, without making one, and
    // without waiting on the output: `answer` is called once with the outcome (the reason when it
    // could not), from the event loop within a few seconds, or before the call returns when the
    // outcome is known at once.
    using ProbeAnswer = std::function<void(const DeviceResult&)>;
    virtual void ProbeOutput(ProbeAnswer answer) = 0;
};

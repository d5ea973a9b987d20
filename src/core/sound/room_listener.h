#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One reading of the room's level from the microphone: the end of the stretch it measured, in
// milliseconds on the listener's clock, and its loudness in dB of full scale (RMS).
struct RoomLevel {
    int64_t atMs = 0;
    double db = 0;
};

// The microphone as the room check uses it: levels only, never the sound itself. The GStreamer
// listener lives in the audio module; tests fake it.
class RoomListener {
public:
    using Levels = std::function<void(const RoomLevel& level)>;
    using Failure = std::function<void(const std::string& why)>;

    virtual ~RoomListener() = default;
    // Starts measuring the default input and answers at once: the input opens in the background.
    // Levels come from the event loop of the calling thread, a few each second, until Stop; a
    // failure comes once instead, and the listener is then stopped. A running listener is left
    // as it is.
    virtual void Start(Levels levels, Failure failure) = 0;
    // Closes the input; nothing comes after. Answers at once.
    virtual void Stop() = 0;
    virtual bool Listening() const = 0;
    // The clock of the levels' times: milliseconds, steadily rising.
    virtual int64_t NowMs() const = 0;
};

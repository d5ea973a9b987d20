#pragma once

#include <stdexcept>
#include <string>

// A failed audio-device command. The message is "<code> - <description>".
class AudioDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

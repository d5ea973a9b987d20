// The settings file is outside input: any bytes must parse, and what is written back must read
// back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/config/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const IniFile ini = IniFile::Parse(text);
    const std::string written = ini.Serialize({"Settings"});
    if (IniFile::Parse(written).Serialize({"Settings"}) != written) {
        std::abort();  // saving and loading again would change the settings
    }
    ini.Value("Settings", "EditFirstEpisodeMinutes");
    return 0;
}

// ConfigDir.ini is written by hand: any bytes must read, and any CONFIGDIR value must expand.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/config/config_directory.h"
#include "fake_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const FuzzSystemPaths paths;
    std::string value;
    FindKeyValue(text, "PORTABLE", value);
    if (FindKeyValue(text, "CONFIGDIR", value)) {
        ExpandConfigDirValue(value, paths);
    }
    return 0;
}

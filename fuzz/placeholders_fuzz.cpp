// Path templates come from the settings file and ConfigDir.ini: every placeholder stage must cope
// with any text.
#include <cstdint>
#include <string>

#include "core/config/placeholders.h"
#include "fake_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const FuzzSystemPaths paths;
    ExpandPathText(text, paths);
    std::string specials = text;
    ReplaceSpecialFolderPlaceholders(specials, paths);
    return 0;
}

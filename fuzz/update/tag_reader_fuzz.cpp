// Any bytes as a downloaded version file or a descriptor: the reader must not crash, and a value
// never spans a line, holds a zero byte or exceeds one piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/update/tag_reader.h"

namespace {

void CheckValue(const std::string& value) {
    if (value.find('\n') != std::string::npos || value.find('\0') != std::string::npos ||
        value.size() > kTagPieceBytes) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* tag : {"Program_Version", "Override_VersionFileRemote", "WhatsNewFile", "V"}) {
        CheckValue(ReadFirstTagValue(text, tag));
    }
    UpdateDescriptor descriptor;
    const bool webPageFound = ReadUpdateDescriptorText(text, descriptor);
    CheckValue(descriptor.webPage);
    CheckValue(descriptor.version);
    CheckValue(descriptor.versionFileRemote);
    if (!webPageFound && !descriptor.webPage.empty()) {
        std::abort();
    }
    return 0;
}

// A what's-new text with two versions taken from its front (first byte: length of the installed
// version, second: of the published one, each at most 15): the cut must be a piece of the text
// from its start or to its end, and the line-end conversion must only add CRs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/update/whats_new.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 2;
    const size_t installedLength = std::min<size_t>(data[0] & 15, input.size() - at);
    const std::string installed = input.substr(at, installedLength);
    at += installedLength;
    const size_t publishedLength = std::min<size_t>(data[1] & 15, input.size() - at);
    const std::string published = input.substr(at, publishedLength);
    at += publishedLength;
    const std::string text = input.substr(at);

    std::string shown;
    const bool ok = ExtractWhatsNewSection(text, installed, published, shown);
    const bool isPrefix = text.compare(0, shown.size(), shown) == 0;
    const bool isSuffix = shown.size() <= text.size() &&
                          text.compare(text.size() - shown.size(), shown.size(), shown) == 0;
    if (ok == shown.empty() || !(isPrefix || isSuffix)) {
        std::abort();
    }

    const std::string display = ToDisplayLineEnds(text);
    if (display.size() !=
        text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))) {
        std::abort();
    }
    return 0;
}

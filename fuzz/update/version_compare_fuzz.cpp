// Two versions from the input (split at the first zero byte): the comparison must end, and
// swapping the versions must swap newer and older.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/update/version_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string installed = input.substr(0, split);
    const std::string published = split == std::string::npos ? "" : input.substr(split + 1);

    using R = UpdateCheckResult;
    const R forward = CompareVersions("P", installed, published).result;
    const R backward = CompareVersions("P", published, installed).result;
    const bool consistent = (forward == R::NewerAvailable && backward == R::LocalIsNewer) ||
                            (forward == R::LocalIsNewer && backward == R::NewerAvailable) ||
                            (forward == R::UpToDate && backward == R::UpToDate) ||
                            (forward == R::Failed && backward == R::Failed);
    if (!consistent) {
        std::abort();
    }
    const R self = CompareVersions("P", installed, installed).result;
    if (self != R::UpToDate && self != R::Failed) {
        std::abort();
    }
    return 0;
}

/*
 * Checks file existence with stat, with network-path hooks that always answer no.
 */
#include "core/util/file_checks.h"

#include <sys/stat.h>

bool ShouldSkipFileCheck(const std::string&) {
    return false;
}

bool FileExists(const std::string& path) {
    if (ShouldSkipFileCheck(path)) {
        return true;
    }
    struct stat info {};
    // An empty path answers false without calling stat, and a failing stat counts as missing.
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsUncPath(const std::string&) {
    return false;
}

#include "core/util/file_checks.h"

#include <sys/stat.h>

bool KO_ShouldSkipFileCheck(const std::string&) {
    return false;
}

bool KO_FileExists(const std::string& path) {
    if (KO_ShouldSkipFileCheck(path)) {
        return true;
    }
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsUncPath(const std::string&) {
    return false;
}

/*
 * Works out folder paths from the executable's location, and checks or creates folders on disk.
 * ProgramFolder cuts the executable path back to its last "/" and SetCurrentFolderToProgram builds
 * on it. The slash helpers keep folder strings ending in "/", so names can be appended directly.
 * CreateFolderPath walks a path level by level and uses FolderExists to skip levels already there.
 */
#include "core/config/folder_paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "core/util/file_checks.h"

std::string ProgramFolder(const std::string& subfolder, const SystemPaths& paths) {
    std::string folder = paths.ExecutablePath();
    // For "/opt/app/bin/prog" the cut keeps "/opt/app/bin/"; a path with no "/" gives no folder at
    // all.
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    folder.erase(slash + 1);
    if (!subfolder.empty()) {
        folder += subfolder;
    }
    EnsureTrailingSlash(folder);
    return folder;
}

void SetCurrentFolderToProgram(const std::string& subfolder, const SystemPaths& paths) {
    const std::string folder = ProgramFolder(subfolder, paths);
    if (folder.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::current_path(folder, ignored);
}

void EnsureTrailingSlash(std::string& path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
}

std::string WithTrailingSlash(std::string path) {
    EnsureTrailingSlash(path);
    return path;
}

bool FolderExists(const std::string& path) {
    if (path.empty() || IsUncPath(path)) {
        return false;
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolderPath(const std::string& path) {
    // An absolute path keeps its leading "/"; a relative one such as "a/b" creates "a/" and then
    // "a/b/" below the current folder. An empty path creates nothing and answers true.
    std::string prefix = !path.empty() && path[0] == '/' ? "/" : "";
    const std::string& rest = path;
    std::string token;
    // PopToken would trim blanks and honour quotes; folder names may hold both, so split by hand.
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) {
            end = rest.size();
        }
        token = rest.substr(start, end - start);
        start = end + 1;
        if (token.empty()) {
            continue;
        }
        prefix += token + "/";
        // When mkdir fails because another process created the level in the meantime, this still
        // counts as success, because FolderExists then finds the folder.
        if (!FolderExists(prefix)) {
            // 0777 lets the user's umask decide, as for any folder the user creates.
            if (mkdir(prefix.c_str(), 0777) != 0 && !FolderExists(prefix)) {
                return false;
            }
        }
    }
    return true;
}

#include "core/config/config_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/config/atomic_file.h"

#include "core/config/folder_paths.h"
#include "core/config/placeholders.h"
#include "core/util/file_checks.h"
#include "core/util/text_utils.h"

namespace {

// The longest piece of a line read at once; the rest of a longer line comes as the next piece.
constexpr size_t kMaxPiece = 2022;
// A ConfigDir file holds a few short lines; anything far larger is not one.
constexpr size_t kMaxConfigDirBytes = size_t{1024} * 1024;

// Takes up to kMaxPiece characters, through the line end. False at the end of the text.
bool NextPiece(std::string_view& text, std::string& piece) {
    size_t length = std::min(text.size(), kMaxPiece);
    const size_t lineEnd = text.substr(0, length).find('\n');
    if (lineEnd != std::string_view::npos) {
        length = lineEnd + 1;
    }
    piece.assign(text.substr(0, length));
    text.remove_prefix(length);
    return !piece.empty();
}

void CutTrailingControls(std::string& line) {
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) {
        line.pop_back();
    }
}

// The documents folder followed by the sub-path: the home of the settings when nothing else is
// said.
std::string DocumentsFolder(const std::string& subPath, const SystemPaths& paths) {
    std::string folder = ExpandPathText("%MYDOCUMENTS%", paths);
    EnsureTrailingSlash(folder);
    return folder + subPath + "/";
}

}  // namespace

bool FindKeyValue(std::string_view text, const std::string& key, std::string& value) {
    value.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);  // a byte-order mark left by some editors
    }
    std::string line;
    while (NextPiece(text, line)) {
        CutTrailingControls(line);
        if (line.size() < 3 || line.rfind("//", 0) == 0) {
            continue;
        }
        std::string lineKey;
        PopToken(line, lineKey, '=');
        if (lineKey == key) {
            value = line;
            return true;
        }
    }
    return false;
}

bool ReadKeyValueFromFile(const std::string& file, const std::string& key, std::string& value,
                          std::string* error) {
    value.clear();
    if (error != nullptr) {
        error->clear();
    }
    struct stat info {};
    if (file.empty() || lstat(file.c_str(), &info) != 0) {
        return false;  // no file: nothing to say
    }
    std::string text;
    std::string reason;
    if (!ReadWholeFile(file, text, reason, kMaxConfigDirBytes)) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    }
    return FindKeyValue(text, key, value);
}

std::string ExpandConfigDirValue(const std::string& raw, const SystemPaths& paths) {
    std::string named = raw;
    if (named == "~" || named.rfind("~/", 0) == 0 || named.rfind("~\\", 0) == 0) {
        const std::string home = paths.ShellFolderPath(ShellFolder::Profile);
        if (!home.empty()) {
            named = home + named.substr(1);
        }
    }
    named = ExpandPathText(named, paths);
    ReplaceAll(named, "\\", "/", false);
    return named;
}

bool IsFolderWritable(const std::string& folder) {
    // The probe's name is this call's own (mkostemp makes it anew): two copies of the program
    // starting at once must never remove each other's probe and take the folder for read-only.
    std::string probe = WithTrailingSlash(folder) + "testing_configdir_writability.XXXXXX";
    const int fd = mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A probe that cannot be closed or removed again says the folder is no good for our files.
    const bool closed = close(fd) == 0;
    const bool removed = std::remove(probe.c_str()) == 0;
    return closed && removed;
}

bool FindConfigDirectory(std::string programFolder, std::string& configFolder, bool createIfMissing,
                         const std::string& programName, const std::string& defaultSubPath,
                         bool& portable, const SystemPaths& paths, std::string* problem) {
    if (problem != nullptr) {
        problem->clear();
    }
    if (programFolder.empty()) {
        programFolder = ProgramFolder("", paths);
    }
    EnsureTrailingSlash(programFolder);
    portable = false;

    std::string ini = programFolder + "ConfigDir.ini";
    if (!FileExists(ini)) {
        ini = programFolder + "ConfigDir_Default.ini";
    }
    // The whole file is read once; a pipe or device in its place is never waited on.
    std::string text;
    std::string reason;
    struct stat info {};
    if (lstat(ini.c_str(), &info) == 0 && !ReadWholeFile(ini, text, reason, kMaxConfigDirBytes)) {
        text.clear();
        if (problem != nullptr) {
            *problem = "The file " + ini + " cannot be read (" + reason +
                       "); the default settings folder is used.";
        }
    }
    std::string value;
    if (FindKeyValue(text, "PORTABLE", value) && value != "false" && value != "FALSE") {
        portable = true;
    }

    // Every supported Linux system counts as "new": the documents folder is the default home.
    const std::string defaultFolder =
        portable ? programFolder : DocumentsFolder(defaultSubPath, paths);
    configFolder = defaultFolder;

    std::string raw;
    if (FindKeyValue(text, "CONFIGDIR", raw)) {
        std::string named = ExpandConfigDirValue(raw, paths);
        if (named == ".") {
            named = programFolder;
        } else if (named.size() > 1 && named[0] == '.' && named[1] == '/') {
            named = programFolder + named.substr(2);
        }
        ReplaceAll(named, "%EXEDIR%", programFolder, false);
        ReplaceAll(named, "%APPDIR%", programFolder, false);
        if (!named.empty()) {
            configFolder = WithTrailingSlash(named);
            const bool onlyBase = !raw.empty() && raw.back() == '%' &&
                                  raw.find("%EXEDIR%") == std::string::npos &&
                                  raw.find("%APPDIR%") == std::string::npos;
            if (onlyBase && !programName.empty() &&
                configFolder.find(programName) == std::string::npos) {
                configFolder += defaultSubPath + "/";
            }
        }
    }

    if (!FolderExists(configFolder) && createIfMissing) {
        CreateFolderPath(configFolder);
        if (!FolderExists(configFolder)) {
            configFolder = defaultFolder;
        }
    }
    EnsureTrailingSlash(configFolder);
    if (IsFolderWritable(configFolder)) {
        return true;
    }
    configFolder = DocumentsFolder(defaultSubPath, paths);
    return IsFolderWritable(configFolder);
}

#include "core/config/config_directory.h"

#include <cstdio>
#include <fstream>

#include "core/config/folder_paths.h"
#include "core/config/placeholders.h"
#include "core/util/file_checks.h"
#include "core/util/text_utils.h"

namespace {

// The longest piece of a line read at once; the rest of a longer line comes as the next piece.
constexpr size_t kMaxPiece = 2022;

// Reads up to kMaxPiece characters, through the line end. False at the end of the file.
bool ReadPiece(std::ifstream& in, std::string& piece) {
    piece.clear();
    char c = 0;
    while (piece.size() < kMaxPiece && in.get(c)) {
        piece += c;
        if (c == '\n') {
            break;
        }
    }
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

bool ReadKeyValueFromFile(const std::string& file, const std::string& key, std::string& value) {
    value.clear();
    if (!KO_FileExists(file)) {
        return false;  // also keeps a folder or a missing file from being opened
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    while (ReadPiece(in, line)) {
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

bool IsFolderWritable(const std::string& folder) {
    const std::string probe = WithTrailingSlash(folder) + "testing_configdir_writability.dat";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
}

bool KO_GetConfigDirectory(std::string programFolder, std::string& configFolder,
                           bool createIfMissing, const std::string& programName,
                           const std::string& defaultSubPath, bool& portable,
                           const SystemPaths& paths) {
    if (programFolder.empty()) {
        programFolder = ProgramFolder("", paths);
    }
    EnsureTrailingSlash(programFolder);
    portable = false;

    std::string ini = programFolder + "ConfigDir.ini";
    if (!KO_FileExists(ini)) {
        ini = programFolder + "ConfigDir_Default.ini";
    }
    std::string value;
    if (ReadKeyValueFromFile(ini, "PORTABLE", value) && value != "false" && value != "FALSE") {
        portable = true;
    }

    // Every supported Linux system counts as "new": the documents folder is the default home.
    const std::string defaultFolder =
        portable ? programFolder : DocumentsFolder(defaultSubPath, paths);
    configFolder = defaultFolder;

    std::string raw;
    if (ReadKeyValueFromFile(ini, "CONFIGDIR", raw)) {
        std::string named = ExpandPathText(raw, paths);
        if (named == ".") {
            named = programFolder;
        } else if (named.size() > 1 && named[0] == '.' && (named[1] == '/' || named[1] == '\\')) {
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

    if (!KO_FolderExists(configFolder) && createIfMissing) {
        CreateFolderPath(configFolder);
        if (!KO_FolderExists(configFolder)) {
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

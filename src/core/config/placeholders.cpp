/*
 * Expands folder placeholders in path text in three stages, which ExpandPathText runs in a fixed
 * order: process environment variables, then the fixed names of kFirstStage, then the
 * program-folder tokens. Values come from std::getenv, from the special folders of the given
 * SystemPaths, and from ProgramFolder. Because the environment stage runs first, a variable named
 * like a fixed placeholder, such as APPDATA, is used in place of the special folder.
 */
#include "core/config/placeholders.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "core/config/folder_paths.h"
#include "core/util/text_utils.h"

namespace {

// A value that would not have fitted the original 2023-character buffer counts as missing.
constexpr size_t kMaxVariableLength = 2022;
// Longest result of the environment stage; a longer one leaves the text unexpanded rather than
// cutting a path short.
constexpr size_t kMaxExpandedLength = 4095;
// Caps the passes of the program-folder stage; each pass replaces at most one token.
constexpr int kMaxSpecialReplacements = 26;

struct FirstStageEntry {
    const char* placeholder;
    bool fromEnvironment;
    ShellFolder folder;
    std::optional<ShellFolder> fallback;
};

// Entries are applied from top to bottom, and each one replaces every exact occurrence of its
// name. An entry flagged fromEnvironment reads the variable named between its percent signs.
// fallback is tried only when the main folder's path is empty.
const std::array<FirstStageEntry, 15> kFirstStage = {{
    {"%SystemRoot%", true, ShellFolder::System, std::nullopt},
    {"%WinDir%", true, ShellFolder::System, std::nullopt},
    {"%SystemDirectory%", false, ShellFolder::System, std::nullopt},
    {"%MyDocuments%", false, ShellFolder::Personal, std::nullopt},
    {"%MyPictures%", false, ShellFolder::MyPictures, std::nullopt},
    {"%ProgramFiles%", false, ShellFolder::ProgramFiles, std::nullopt},
    {"%ProgramFilesX86%", false, ShellFolder::ProgramFilesX86, std::nullopt},
    {"%StartMenu%", false, ShellFolder::StartMenu, std::nullopt},
    {"%Favorites%", false, ShellFolder::Favorites, std::nullopt},
    {"%MYDOCUMENTS%", false, ShellFolder::Personal, std::nullopt},
    {"%MYPICTURES%", false, ShellFolder::MyPictures, std::nullopt},
    {"%APPDATA%", false, ShellFolder::AppData, ShellFolder::Personal},
    {"%PROFILE%", false, ShellFolder::Profile, ShellFolder::Personal},
    {"%COMMONAPPDATA%", false, ShellFolder::CommonAppData, ShellFolder::Personal},
    {"%Drives%", false, ShellFolder::Drives, std::nullopt},
}};

std::string EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return "";
    }
    std::string text = value;
    // A value longer than kMaxVariableLength, say 3000 characters, is answered as empty, as if the
    // variable were unset.
    return text.size() > kMaxVariableLength ? "" : text;
}

std::string FirstStageValue(const FirstStageEntry& entry, const SystemPaths& paths) {
    if (entry.fromEnvironment) {
        std::string name = entry.placeholder;
        // Cutting the percent signs makes "%SystemRoot%" look up SystemRoot.
        return EnvironmentValue(name.substr(1, name.size() - 2));
    }
    std::string value = ShellFolderPath(entry.folder, "", paths);
    if (value.empty() && entry.fallback) {
        value = ShellFolderPath(*entry.fallback, "", paths);
    }
    return value;
}

std::string SpecialValue(const std::string& token, const SystemPaths& paths) {
    if (token != "%APPDIR%" && token != "%APPDRIVE%") {
        return "";
    }
    // With the executable at "/opt/app/prog", %APPDIR% gives "/opt/app", so "%APPDIR%/data" keeps
    // a single slash. An empty program folder gives an empty value, and the caller treats that
    // like an unknown token.
    std::string folder = ProgramFolder("", paths);
    if (token == "%APPDIR%") {
        StripTrailingSlash(folder);
        return folder;
    }
    // Linux has one root for every drive.
    return !folder.empty() && folder[0] == '/' ? "/" : "";
}

}  // namespace

std::string ShellFolderPath(ShellFolder id, const std::string& suffix, const SystemPaths& paths) {
    return paths.ShellFolderPath(id) + suffix;
}

void ReplaceSpecialFolderPlaceholders(std::string& text, const SystemPaths& paths) {
    if (text.find('%') == std::string::npos) {
        return;
    }
    for (int pass = 0; pass < kMaxSpecialReplacements; ++pass) {
        const size_t open = text.find('%');
        if (open == std::string::npos) {
            return;
        }
        // Tokens are paired from the first "%". In "50%/%APPDIR%" the pair "%/%" is tried first;
        // it is unknown, so the stage stops and %APPDIR% stays unexpanded.
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            return;
        }
        const std::string value = SpecialValue(text.substr(open, close - open + 1), paths);
        if (value.empty()) {
            return;  // an unknown token shields everything behind it
        }
        text.replace(open, close - open + 1, value);
    }
}

void ReplaceEnvironmentPlaceholders(std::string& text, const SystemPaths& paths) {
    if (text.find('%') == std::string::npos) {
        return;
    }
    for (const FirstStageEntry& entry : kFirstStage) {
        if (text.find(entry.placeholder) == std::string::npos) {
            continue;
        }
        // A name with an empty value is replaced by nothing, so "%Drives%/x" becomes "/x" when the
        // system has no such folder.
        ReplaceAll(text, entry.placeholder, FirstStageValue(entry, paths), false);
    }
    ReplaceSpecialFolderPlaceholders(text, paths);
}

std::string ExpandEnvironmentVariables(const std::string& text) {
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('%', pos);
        if (open == std::string::npos) {
            result.append(text, pos);
            break;
        }
        result.append(text, pos, open - pos);
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            result.append(text, open);
            break;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        // For "100%x %HOME%" the candidate "%x %" is not a variable. Its "%" is kept and the scan
        // resumes just after it, so the second "%" opens "%HOME%" and the result is "100%x "
        // followed by HOME's value.
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value != nullptr) {
            result += value;
            pos = close + 1;
        } else {
            // Not a variable: keep the "%" and let the closing one start the next candidate.
            result += '%';
            pos = open + 1;
        }
    }
    // The result is dropped whole, not cut: past kMaxExpandedLength characters the input comes
    // back unchanged, placeholders and all.
    return result.size() > kMaxExpandedLength ? text : result;
}

std::string ExpandPathText(const std::string& text, const SystemPaths& paths) {
    if (text.find('%') == std::string::npos) {
        return text;
    }
    std::string expanded = ExpandEnvironmentVariables(text);
    ReplaceEnvironmentPlaceholders(expanded, paths);
    return expanded;
}

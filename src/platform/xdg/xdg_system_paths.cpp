/*
 * Maps the program's abstract special folders to XDG locations on Linux. Environment values are
 * taken only when absolute, and they lose any trailing slash. Documents and pictures try their own
 * variable first, then user-dirs.dirs below the config home as parsed by UserDirsValue, and then a
 * fixed name below home.
 */
#include "platform/xdg/xdg_system_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/config/atomic_file.h"
#include "core/util/text_utils.h"

namespace {

// An environment value that is an absolute path, else empty (the XDG rule for relative values).
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return "";
    }
    std::string path = value;
    StripTrailingSlash(path);
    return path;
}

std::string DataHome() {
    const std::string data = AbsoluteEnv("XDG_DATA_HOME");
    return data.empty() ? HomeFolder() + "/.local/share" : data;
}

std::string ConfigHome() {
    const std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    return config.empty() ? HomeFolder() + "/.config" : config;
}

// A user folder such as documents: its own environment variable, then user-dirs.dirs, then the
// usual name below the home folder.
std::string UserDir(const char* key, const char* fallbackName) {
    std::string folder = AbsoluteEnv(key);
    if (!folder.empty()) {
        return folder;
    }
    const std::string home = HomeFolder();
    std::string text;
    std::string error;
    // A missing or unreadable file leaves folder empty, so the fallback name below home is used.
    if (ReadWholeFile(ConfigHome() + "/user-dirs.dirs", text, error, size_t{1024} * 1024)) {
        folder = UserDirsValue(text, key, home);
    }
    return folder.empty() ? home + "/" + fallbackName : folder;
}

}  // namespace

// Empty when HOME is not absolute and the password database gives no entry or folder for this
// user.
std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid());
            entry != nullptr && entry->pw_dir != nullptr) {
            home = entry->pw_dir;
            StripTrailingSlash(home);
        }
    }
    return home;
}

std::string UserDirsValue(const std::string& fileText, const std::string& key,
                          const std::string& home) {
    size_t start = 0;
    // Lines split on '\n', and a last line without a newline counts too. Only the first trimmed
    // line that starts with key= is used, and a malformed value there ends the search with empty.
    while (start < fileText.size()) {
        size_t end = fileText.find('\n', start);
        if (end == std::string::npos) {
            end = fileText.size();
        }
        std::string line = fileText.substr(start, end - start);
        start = end + 1;
        TrimBlanks(line);
        // Because '=' is part of the prefix, a longer key such as XDG_DOCUMENTS_DIRX does not
        // match.
        if (line.rfind(key + "=", 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size() + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            return "";
        }
        std::string path;
        for (size_t i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == '\\' && i + 2 < value.size()) {
                ++i;
            }
            path += value[i];
        }
        // $HOME is replaced only when it stands alone or is followed by '/'. $HOMEX is not
        // replaced and is not absolute, so it gives empty. Example: with home /home/u, $HOME/My
        // Docs becomes /home/u/My Docs.
        if (path == "$HOME" || path.rfind("$HOME/", 0) == 0) {
            path.replace(0, 5, home);
        } else if (path.empty() || path[0] != '/') {
            return "";
        }
        StripTrailingSlash(path);
        return path;
    }
    return "";
}

std::string XdgSystemPaths::ShellFolderPath(ShellFolder id) const {
    switch (id) {
        case ShellFolder::Personal:
            return UserDir("XDG_DOCUMENTS_DIR", "Documents");
        case ShellFolder::MyPictures:
            return UserDir("XDG_PICTURES_DIR", "Pictures");
        case ShellFolder::AppData:
            return ConfigHome();
        case ShellFolder::Profile:
            return HomeFolder();
        case ShellFolder::CommonAppData: {
            // The data folder shared by all users; SOMNICUE_COMMON_DATA_DIR moves it (the tests
            // point it at their temporary folder, so a test run as root leaves /var/lib alone).
            const char* common = std::getenv("SOMNICUE_COMMON_DATA_DIR");
            // This variable need not be absolute, unlike the XDG variables. Only an unset or empty
            // value falls back.
            return common != nullptr && *common != '\0' ? std::string(common) : "/var/lib";
        }
        case ShellFolder::ProgramFiles:
        case ShellFolder::ProgramFilesX86:
            return "/opt";
        case ShellFolder::LocalAppData:
            return DataHome();
        case ShellFolder::StartMenu:
            return DataHome() + "/applications";
        case ShellFolder::System:
            return "/usr/bin";
        case ShellFolder::Favorites:
        case ShellFolder::Drives:
            return "";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

std::string XdgSystemPaths::ExecutablePath() const {
    std::error_code error;
    // canonical resolves the /proc link and any further links, and any error gives empty.
    const auto path = std::filesystem::canonical("/proc/self/exe", error);
    return error ? "" : path.string();
}

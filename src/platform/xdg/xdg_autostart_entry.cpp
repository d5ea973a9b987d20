/*
 * Writes and deletes the per-user autostart desktop file, whose Exec line is the program path
 * quoted by DesktopExecValue. Install finds the location through EntryPath, creates the folder and
 * then replaces the file atomically.
 */
#include "platform/xdg/xdg_autostart_entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/config/atomic_file.h"
#include "core/config/folder_paths.h"
#include "platform/xdg/xdg_system_paths.h"

XdgAutostartEntry::XdgAutostartEntry(std::string name) : name_(std::move(name)) {}

// XDG_CONFIG_HOME counts only when it is absolute; otherwise .config below the home folder is
// used. Example: XDG_CONFIG_HOME=/cfg gives /cfg/autostart/<name>.desktop.
std::string XdgAutostartEntry::EntryPath() const {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder =
        config != nullptr && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
    EnsureTrailingSlash(folder);
    return folder + "autostart/" + name_ + ".desktop";
}

bool XdgAutostartEntry::Install(const std::string& executablePath) {
    const std::string exec = DesktopExecValue(executablePath);
    if (exec.empty()) {
        return false;
    }
    const std::string path = EntryPath();
    // Everything up to and including the last '/' is the autostart folder, which is created along
    // with its parents.
    if (!CreateFolderPath(path.substr(0, path.rfind('/') + 1))) {
        return false;
    }
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        name_ +
        "\n"
        "Comment=Plays lucid-dream cues during the night\n"
        "Exec=" +
        exec +
        "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    // The write's error text is not passed on; the caller learns only true or false.
    std::string error;
    return WriteFileAtomically(path, entry, error);
}

bool XdgAutostartEntry::Remove() {
    // errno is read only when unlink failed, and an entry that is already gone counts as removed.
    return unlink(EntryPath().c_str()) == 0 || errno == ENOENT;
}

// Example: /a/b$c%d first becomes "/a/b\$c%d", and then "/a/b\\$c%%d" once the backslash is
// doubled and the percent sign is escaped.
std::string DesktopExecValue(const std::string& executablePath) {
    if (executablePath.empty()) {
        return "";
    }
    // First the quoting of one argument of the command line...
    std::string quoted = "\"";
    for (const char c : executablePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    // ...then the file's string escapes and the field-code escape of "%".
    std::string value;
    for (const char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            case '%':
                value += "%%";
                break;
            default:
                value += c;
        }
    }
    return value;
}

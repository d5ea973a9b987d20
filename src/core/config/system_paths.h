#pragma once

#include <string>

// The special folders the path templates can name. The numbers are the shell's folder ids, kept so
// that a template written for the program on another system still means the same folder.
enum class ShellFolder {
    System = 37,
    Personal = 5,  // the user's documents
    MyPictures = 39,
    ProgramFiles = 38,
    ProgramFilesX86 = 42,
    StartMenu = 11,
    Favorites = 6,
    AppData = 26,
    Profile = 40,
    CommonAppData = 35,
    LocalAppData = 28,  // the user's own data folder
    Drives = 17,
};

// Where the running system keeps things: special folders and the program's own executable.
// The Linux implementation is XdgSystemPaths (platform layer); tests give fixed folders.
class SystemPaths {
public:
    virtual ~SystemPaths() = default;
    // The folder's path without a trailing "/"; empty when the system has no such folder.
    virtual std::string ShellFolderPath(ShellFolder id) const = 0;
    // The full path of the running executable, links resolved; empty when it cannot be found.
    virtual std::string ExecutablePath() const = 0;
};

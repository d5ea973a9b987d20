#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/config/app_folders.h"
#include "core/config/system_paths.h"

// The external updater and the files that tie the program to it.

// The updater's executable: the names VekUppdater (doubled p, as the updater ships it) and then
// vekupdater, each without and with ".exe"; each name is looked for in the folders of
// pathVariable (a PATH value; relative and empty entries are skipped, so the current folder never
// counts) and then in folder. Only an executable regular file counts. Empty when none is found.
std::string FindUpdaterExe(const std::string& folder, const std::string& pathVariable);

// The first regular file named *.vekupdate in folder, or empty. Folders (and pipes, devices) with
// that name are skipped. The order is the file system's.
std::string FindUpdateDescriptor(const std::string& folder);

// How the updater is started: the program itself with an argument list (never through a shell),
// in the program folder.
struct UpdaterLaunch {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingFolder;
};

// The switches (split at blanks) followed by -check -closexits and -scandir=<folder>, the folder
// without its trailing "/". The scan folder is one argument, so a folder with blanks in its name
// reaches the updater whole, with no quotes around it.
UpdaterLaunch MakeUpdaterLaunch(const std::string& exe, const std::string& folder,
                                const std::string& switches);

// The switch text with the updater's check part appended, as handed to the built-in check.
std::string WithCheckSwitches(const std::string& switches, const std::string& folder);

// The place of the redirect file: <user's data folder ($XDG_DATA_HOME)>/Larkspan/VekUpdater/
// RedirectFiles/<name>.vekupdateredirect; empty when the user has no data folder.
std::string UpdaterRedirectFilePath(const std::string& name, const SystemPaths& paths);

// Writes the program folder (without its trailing "/", no line end) into the redirect file, so
// that the updater can find the program. Creates the folders; answers false when that or the
// write fails (the caller ignores it: the folder is often not writable for a user).
bool WriteUpdaterRedirectFile(const std::string& name, const std::string& folder,
                              const SystemPaths& paths);

// The set-up step's use of it: nothing in portable mode, else the redirect file for the folders.
bool WriteUpdaterRedirectFileAtSetUp(const AppFolders& folders, const SystemPaths& paths);

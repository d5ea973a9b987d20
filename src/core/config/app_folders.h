#pragma once

#include <string>

#include "core/config/system_paths.h"

// The program's folders, fixed once at start by SetUpApplicationFolders. Folder paths end with "/"
// unless noted. The night engine owns one of these.
struct AppFolders {
    std::string programName = "Somnicue";  // the name of the settings file and of the data folder
    std::string programFolder;             // the executable's folder
    std::string dataFolder;                // the configuration folder (FindConfigDirectory)
    bool portableMode = false;             // PORTABLE in ConfigDir.ini
    std::string settingsFolder;            // dataFolder + "Settings", no trailing "/"
    std::string programSoundsFolder;       // programFolder + "Sounds", no trailing "/"
    std::string dataSoundsFolder;          // dataFolder + "Sounds", no trailing "/"
    std::string settingsFile;              // the file the settings are saved to and loaded from
    // Empty, or why ConfigDir.ini could not be read (it then counts as absent); for the user.
    std::string configDirProblem;
};

// The data folder below the documents folder when nothing else is said.
inline constexpr const char* kDefaultDataSubPath = "Larkspan/Somnicue";

// The folder work of the start-up: makes the program folder the current folder, decides the data
// folder, seeds it with the settings file (Somnicue.ini beside the program, else a copy of
// Somnicue_sample.ini; an existing settings file is never overwritten), creates Settings/,
// Sounds/Chimes/ and Sounds/Messages/ in it and points settingsFile at <dataFolder>Somnicue.ini.
// Silent: whatever fails shows up at the first write that needs it. The caller writes the updater's
// redirect file afterwards when portableMode is false.
void SetUpApplicationFolders(AppFolders& folders, const SystemPaths& paths);

// Copies name from the program folder into targetFolder unless it is already there (or the folders
// are the same, or there is nothing to copy: both answer true). Creates targetFolder when missing.
// The copy is written under a temporary name and renamed, so a failed copy leaves no half file that
// would later pass for settings.
bool CopyFileToFolderIfMissing(const std::string& name, std::string targetFolder,
                               const SystemPaths& paths);

// Makes sure base/name exists (parents included); answers whether it does now.
bool EnsureSubfolder(const std::string& name, const std::string& baseFolder);

// Points the settings at path with its extension (if any) replaced by ".ini": "/x/my.backup.txt"
// gives "/x/my.backup.ini", "/x/backup" gives "/x/backup.ini". Only a period in the file name
// counts, never one in a folder name.
void SetSettingsFile(AppFolders& folders, const std::string& path);

// settingsFile := dataFolder + programName + ".ini".
void UseDefaultSettingsFile(AppFolders& folders);

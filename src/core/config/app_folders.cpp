/*
 * Prepares the program's folders at start-up and keeps the settings file path in AppFolders.
 * SetUpApplicationFolders runs its steps in order: program folder, data folder, seeding the
 * settings file, subfolders, then the default settings path. The helpers judge success by checking
 * the file system again after acting.
 */
#include "core/config/app_folders.h"

#include "core/config/atomic_file.h"
#include "core/config/config_directory.h"
#include "core/config/folder_paths.h"
#include "core/util/file_checks.h"
#include "core/util/text_utils.h"

// The program folder ships only Somnicue_sample.ini as the seed. A full Somnicue.ini placed there
// (by an administrator, say) still wins over the sample, because it is copied first.

void SetUpApplicationFolders(AppFolders& folders, const SystemPaths& paths) {
    folders.programName = "Somnicue";
    SetCurrentFolderToProgram("", paths);
    folders.programFolder = ProgramFolder("", paths);
    FindConfigDirectory("", folders.dataFolder, true, folders.programName, kDefaultDataSubPath,
                        folders.portableMode, paths, &folders.configDirProblem);

    const std::string settingsName = folders.programName + ".ini";
    CopyFileToFolderIfMissing(settingsName, folders.dataFolder, paths);
    const std::string sample = folders.programFolder + folders.programName + "_sample.ini";
    // Both checks are needed: the data folder may already hold settings, or the program folder may
    // ship no sample; a failed read writes nothing.
    if (!FileExists(folders.dataFolder + settingsName) && FileExists(sample)) {
        std::string content;
        std::string error;
        if (ReadWholeFile(sample, content, error)) {
            // Created here because CopyFileToFolderIfMissing returns before creating the folder
            // when the program folder holds no Somnicue.ini.
            CreateFolderPath(folders.dataFolder);
            WriteFileAtomically(folders.dataFolder + settingsName, content, error);
        }
    }

    EnsureSubfolder("Settings", folders.dataFolder);
    // No trailing slash, unlike dataFolder; EnsureSubfolder adds its own slash, so the paths
    // without one still work with it.
    folders.settingsFolder = folders.dataFolder + "Settings";
    folders.programSoundsFolder = folders.programFolder + "Sounds";
    folders.dataSoundsFolder = folders.dataFolder + "Sounds";
    EnsureSubfolder("Chimes", folders.dataSoundsFolder);
    EnsureSubfolder("Messages", folders.dataSoundsFolder);
    UseDefaultSettingsFile(folders);
}

bool CopyFileToFolderIfMissing(const std::string& name, std::string targetFolder,
                               const SystemPaths& paths) {
    // Linux keeps no per-user shadow copies of program files, so there is never one to remove.
    const std::string sourceFolder = ProgramFolder("", paths);
    const std::string source = sourceFolder + name;
    if (!FileExists(source)) {
        return true;
    }
    EnsureTrailingSlash(targetFolder);
    if (sourceFolder == targetFolder) {
        return true;
    }
    if (!FolderExists(targetFolder)) {
        CreateFolderPath(targetFolder);
        // Success is judged by looking again, since CreateFolderPath's own result is not used.
        if (!FolderExists(targetFolder)) {
            return false;
        }
    }
    const std::string target = targetFolder + name;
    // A folder with the file's name also counts as present and is left alone.
    if (FileExists(target) || FolderExists(target)) {
        return true;
    }
    std::string content;
    std::string error;
    return ReadWholeFile(source, content, error) && WriteFileAtomically(target, content, error);
}

bool EnsureSubfolder(const std::string& name, const std::string& baseFolder) {
    const std::string path = WithTrailingSlash(baseFolder) + name;
    if (FolderExists(path)) {
        return true;
    }
    CreateFolderPath(path);
    return FolderExists(path);
}

void SetSettingsFile(AppFolders& folders, const std::string& path) {
    std::string base = path;
    const size_t period = base.rfind('.');
    const size_t slash = base.rfind('/');
    // Example: "/x.d/backup" has its last period before its last slash, so nothing is erased and
    // it becomes "/x.d/backup.ini".
    if (period != std::string::npos && (slash == std::string::npos || period > slash)) {
        base.erase(period);
    }
    // Trimmed after the extension goes, so "/x/a .txt" gives "/x/a.ini".
    TrimBlanks(base);
    folders.settingsFile = base + ".ini";
}

void UseDefaultSettingsFile(AppFolders& folders) {
    folders.settingsFile = folders.dataFolder + folders.programName + ".ini";
}

/*
 * Finds the external updater and its descriptor, builds the updater's command line, and keeps the
 * per-user redirect file that points to the program folder. MakeUpdaterLaunch and
 * WithCheckSwitches append the same -check, -closexits and -scandir switches, the first as
 * separate arguments and the second as one text with the folder quoted. The redirect path comes
 * from the user's local data folder. WriteUpdaterRedirectFileAtSetUp skips the write in portable
 * mode.
 */
#include "core/update/updater_handoff.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "core/config/atomic_file.h"
#include "core/config/folder_paths.h"
#include "core/util/text_utils.h"

namespace fs = std::filesystem;

namespace {

bool IsExecutableFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A status error, such as a missing file or a path that cannot be examined, counts as not
    // executable.
    if (error || !fs::is_regular_file(status)) {
        return false;
    }
    // Any one of the owner, group or others execute bits is enough; whether the current user may
    // run the file is not checked.
    const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (status.permissions() & exec) != fs::perms::none;
}

std::vector<std::string> SearchFolders(const std::string& pathVariable) {
    std::vector<std::string> folders;
    std::stringstream entries(pathVariable);
    std::string entry;
    while (std::getline(entries, entry, ':')) {
        // Only absolute entries are kept; an empty or relative entry such as "bin" would depend on
        // the current folder.
        if (!entry.empty() && entry[0] == '/') {
            folders.push_back(WithTrailingSlash(entry));
        }
    }
    return folders;
}

}  // namespace

std::string FindUpdaterExe(const std::string& folder, const std::string& pathVariable) {
    const std::vector<std::string> searchFolders = SearchFolders(pathVariable);
    // The loop order sets the priority: each name is tried in every PATH folder and then in folder
    // before the next name is tried, so VekUppdater in folder wins over vekupdater on the PATH.
    for (const char* base : {"VekUppdater", "vekupdater"}) {
        for (const std::string& name : {std::string(base), std::string(base) + ".exe"}) {
            for (const std::string& searchFolder : searchFolders) {
                if (IsExecutableFile(searchFolder + name)) {
                    return searchFolder + name;
                }
            }
            if (!folder.empty() && IsExecutableFile(WithTrailingSlash(folder) + name)) {
                return WithTrailingSlash(folder) + name;
            }
        }
    }
    return "";
}

std::string FindUpdateDescriptor(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder.empty() ? std::string(".") : folder, error);
    // An error while opening the folder or advancing the iterator ends the loop, and the function
    // then returns empty.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& path = entries->path();
        std::error_code statusError;
        if (path.extension() == ".vekupdate" && fs::is_regular_file(entries->status(statusError)) &&
            !statusError) {
            // The result is joined to folder as the caller gave it, with the entry's file name,
            // rather than taken from the iterated path.
            return WithTrailingSlash(folder) + path.filename().string();
        }
    }
    return "";
}

std::string WithCheckSwitches(const std::string& switches, const std::string& folder) {
    std::string scanFolder = folder;
    // The trailing slash is stripped, so "/opt/app/" is passed to the updater as "/opt/app".
    StripTrailingSlash(scanFolder);
    std::string text = switches;
    if (!text.empty()) {
        text += " ";
    }
    // For example, switches "-show" with folder "/opt/app/" give: -show -check -closexits
    // "-scandir=/opt/app".
    return text + "-check -closexits \"-scandir=" + scanFolder + "\"";
}

UpdaterLaunch MakeUpdaterLaunch(const std::string& exe, const std::string& folder,
                                const std::string& switches) {
    UpdaterLaunch launch;
    launch.program = exe;
    launch.workingFolder = folder;
    StripTrailingSlash(launch.workingFolder);
    std::stringstream words(switches);
    std::string word;
    // The >> operator splits at any whitespace and skips runs of blanks, so doubled blanks add no
    // empty arguments.
    while (words >> word) {
        launch.arguments.push_back(word);
    }
    launch.arguments.insert(launch.arguments.end(),
                            {"-check", "-closexits", "-scandir=" + launch.workingFolder});
    return launch;
}

std::string UpdaterRedirectFilePath(const std::string& name, const SystemPaths& paths) {
    // The user's own data folder: a program run by a user writes only in that user's folders,
    // never in the folder all users share.
    const std::string data = paths.ShellFolderPath(ShellFolder::LocalAppData);
    // Without a data folder there is no redirect path, and callers receive the empty string.
    if (data.empty()) {
        return "";
    }
    return data + "/Larkspan/VekUpdater/RedirectFiles/" + name + ".vekupdateredirect";
}

bool WriteUpdaterRedirectFile(const std::string& name, const std::string& folder,
                              const SystemPaths& paths) {
    const std::string path = UpdaterRedirectFilePath(name, paths);
    if (path.empty()) {
        return false;
    }
    // This keeps everything up to and including the last '/', which is the RedirectFiles folder.
    const std::string redirectFolder = path.substr(0, path.rfind('/') + 1);
    // The folder must exist after the creation attempt; failing either check answers false.
    if (!CreateFolderPath(redirectFolder) || !FolderExists(redirectFolder)) {
        return false;
    }
    std::string content = folder;
    StripTrailingSlash(content);
    std::string error;
    // Written at every start, but rarely changed: a file that already says so is left alone,
    // sparing the start its wait for the disk.
    std::string old;
    // The read limit is the new content's length plus one byte, which is enough for an equal file
    // to be read whole and compared.
    if (ReadWholeFile(path, old, error, content.size() + 1) && old == content) {
        return true;
    }
    return WriteFileAtomically(path, content, error);
}

bool WriteUpdaterRedirectFileAtSetUp(const AppFolders& folders, const SystemPaths& paths) {
    // Portable mode writes nothing to the user's folders and answers false, the same as a failure.
    if (folders.portableMode) {
        return false;
    }
    return WriteUpdaterRedirectFile(folders.programName, folders.programFolder, paths);
}

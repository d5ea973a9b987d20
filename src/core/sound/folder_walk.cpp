// The folder walk of SoundFolderWalker: one directory listing per folder and pattern, read in
// name order, an explicit stack instead of recursion, each folder entered once, and limits on
// depth and on the names read.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/sound/sound_folder_walker.h"
#include "core/util/file_checks.h"
#include "core/util/text_utils.h"

namespace {

// Subfolders that hold sounds put aside; compared exactly, so "disabled" is still searched.
bool IsSkippedFolderName(std::string_view name) {
    static constexpr std::string_view kSkipped[] = {"Junk", "JUNK", "junk",    "Old",
                                                    "OLD",  "old",  "Disabled"};
    for (std::string_view skipped : kSkipped) {
        if (name == skipped) {
            return true;
        }
    }
    return false;
}

bool ContainsAny(const std::string& text, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
        if (text.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string JoinPath(const std::string& folder, const char* name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// A folder's identity, so a folder reached again through a link is recognised.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
    size_t operator()(const FolderId& id) const {
        return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
    }
};

// Whether a folder lies on one of the kernel's own file systems (processes, devices, kernel
// state), reached through a link among the sounds: they hold no sounds, and their files are
// other processes' and the machine's. Known by the file system's type, and for /proc, /sys and
// /dev (devtmpfs has tmpfs's type) by their device.
bool IsSystemFolder(int fd, const struct stat& info) {
    static constexpr long kPseudoTypes[] = {
        0x9fa0,      // proc
        0x62656572,  // sysfs
        0x1cd1,      // devpts
        0x64626720,  // debugfs
        0x74726163,  // tracefs
        0x73636673,  // securityfs
        0x27e0eb,    // cgroup
        0x63677270,  // cgroup2
        0xcafe4a11,  // bpf
        0x62656570,  // configfs
        0x6165676c,  // pstore
        0x19800202,  // mqueue
    };
    struct statfs fileSystem {};
    if (fstatfs(fd, &fileSystem) == 0 &&
        std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes),
                  static_cast<long>(fileSystem.f_type)) != std::end(kPseudoTypes)) {
        return true;
    }
    // The devices of /proc, /sys and /dev where each is mounted apart from "/".
    static const std::vector<dev_t> kSystemDevices = [] {
        std::vector<dev_t> devices;
        struct stat root {};
        if (stat("/", &root) != 0) {
            return devices;
        }
        for (const char* path : {"/proc", "/sys", "/dev"}) {
            struct stat mounted {};
            if (stat(path, &mounted) == 0 && mounted.st_dev != root.st_dev) {
                devices.push_back(mounted.st_dev);
            }
        }
        return devices;
    }();
    return std::find(kSystemDevices.begin(), kSystemDevices.end(), info.st_dev) !=
           kSystemDevices.end();
}

FileTime ToFileTime(const struct stat& info) {
    return static_cast<FileTime>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

struct PendingFolder {
    std::string path;
    size_t depth;
};

// The original system's file system lists a folder in name order, letter case aside; Linux lists
// it in whatever order the disk holds. Sorting the same way keeps the lists, and so the random
// pick, the same from machine to machine. Names equal but for case are ordered by their bytes.
struct ListedName {
    std::string name;
    std::string folded;  // LowerAscii(name), the sort key
    unsigned char type;  // the listing's d_type
};

bool ComesBefore(const ListedName& a, const ListedName& b) {
    return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
}

// The folder's names in name order, without "." and "..". Hidden names (a leading ".", such as
// "._bell.mp3" left by copying from another system, or a ".Trash" folder) hold no sounds.
std::vector<ListedName> SortedNames(DIR* listing) {
    std::vector<ListedName> names;
    while (const dirent* record = readdir(listing)) {
        if (record->d_name[0] != '.') {
            names.push_back({record->d_name, LowerAscii(record->d_name), record->d_type});
        }
    }
    std::sort(names.begin(), names.end(), ComesBefore);
    return names;
}

// What a name in the folder is. Links are followed (a linked folder is searched, a linked file
// found); a name that cannot be looked up, such as a dangling link, counts as a file.
bool IsFolderName(int folderFd, const ListedName& listed) {
    if (listed.type == DT_DIR) {
        return true;
    }
    if (listed.type != DT_LNK && listed.type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return fstatat(folderFd, listed.name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void SoundFolderWalker::ReportLimit(const std::string& text) const {
    if (limitReport_) {
        limitReport_(text);
    }
}

int SoundFolderWalker::SearchFolder(const std::string& folders, const std::string& patterns,
                                    const FileSearchFilter* filter, bool recurse,
                                    bool collectFolders,
                                    const std::vector<std::string>& excludedTexts) {
    int count = 0;
    std::string rest = folders;
    std::string folder;
    while (true) {
        if (!KeepSearching()) {
            return count;
        }
        if (!PopToken(rest, folder, '|')) {
            return count;
        }
        if (folder.empty() || ContainsAny(folder, excludedTexts)) {
            continue;
        }
        StripTrailingSlash(folder);
        if (FileExists(folder)) {
            AddItem(folder, nullptr);
            return count + 1;
        }
        OnEnterFolder(folder);
        std::string patternList = patterns;
        std::string pattern;
        while (PopToken(patternList, pattern, '|')) {
            if (pattern.empty()) {
                continue;
            }
            if (!WalkTree(folder, pattern, filter, recurse, collectFolders, excludedTexts, count)) {
                return count;
            }
        }
    }
}

bool SoundFolderWalker::WalkTree(const std::string& root, const std::string& pattern,
                                 const FileSearchFilter* filter, bool recurse, bool collectFolders,
                                 const std::vector<std::string>& excludedTexts, int& count) {
    // Times are read here only for the date test; kept times are read when first asked for.
    const bool needTimes = filter != nullptr && filter->dateTestOn;
    std::vector<PendingFolder> pending{{root, 0}};
    // Every folder entered in this walk: one reached again (a link back up, a second link to the
    // same place, a link to "/" that leads to this folder too) is not entered again.
    std::unordered_set<FolderId, FolderIdHash> visited;
    std::vector<std::string> subfolders;
    bool atRoot = true;
    int64_t namesRead = 0;
    bool depthReported = false;
    while (!pending.empty()) {
        PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        if (!atRoot) {
            if (!KeepSearching()) {
                return false;
            }
            if (ContainsAny(folder.path, excludedTexts)) {
                continue;
            }
        }
        const int fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 &&
            (fstat(fd, &info) != 0 || !visited.insert({info.st_dev, info.st_ino}).second)) {
            close(fd);  // already walked (or of no known identity)
            continue;
        }
        if (fd >= 0 && !atRoot && IsSystemFolder(fd, info)) {
            close(fd);
            continue;
        }
        if (!atRoot) {
            OnEnterFolder(folder.path);  // the root's was announced by SearchFolder
        }
        atRoot = false;
        DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
        if (listing == nullptr) {
            if (fd >= 0) {
                close(fd);
            }
            continue;  // missing or unreadable: no entries
        }
        subfolders.clear();
        bool stopped = false;
        bool namesExhausted = false;
        const std::vector<ListedName> names = SortedNames(listing);
        for (const ListedName& listed : names) {
            if (!KeepSearching()) {
                stopped = true;
                break;
            }
            if (++namesRead > maxNames_) {
                ReportLimit("Sound folder search: stopped after " + std::to_string(maxNames_) +
                            " names in " + root + "; the rest of it is not searched.");
                namesExhausted = true;
                break;
            }
            const std::string& name = listed.name;
            const bool isFolder = IsFolderName(fd, listed);
            // Wildcards match regardless of letter case: "Bell.MP3" is a sound file too.
            if (isFolder == collectFolders &&
                fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
                DirListingRecord found{name, isFolder, false, 0};
                struct stat fileInfo {};
                if (needTimes && fstatat(fd, name.c_str(), &fileInfo, 0) == 0) {
                    found.timeKnown = true;
                    found.lastWritten = ToFileTime(fileInfo);
                }
                if (filter == nullptr || Matches(*filter, found)) {
                    AddItem(JoinPath(folder.path, name.c_str()), &found);
                    ++count;
                }
            }
            if (isFolder && recurse && !IsSkippedFolderName(name)) {
                if (folder.depth >= static_cast<size_t>(maxDepth_)) {
                    if (!depthReported) {
                        depthReported = true;
                        ReportLimit("Sound folder search: folders more than " +
                                    std::to_string(maxDepth_) + " levels below " + root +
                                    " are not searched.");
                    }
                    continue;
                }
                std::string path = JoinPath(folder.path, name.c_str());
                if (ShouldDescendInto(path)) {
                    subfolders.push_back(std::move(path));
                }
            }
        }
        closedir(listing);
        if (stopped) {
            return false;
        }
        if (namesExhausted) {
            return true;  // this root ends here; the next root is searched as usual
        }
        // Reversed onto the stack, so they come off in name order: depth first.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
            pending.push_back({std::move(*it), folder.depth + 1});
        }
    }
    return true;
}

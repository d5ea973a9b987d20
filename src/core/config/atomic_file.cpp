#include "core/config/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string ErrorText(int code) {
    return std::strerror(code);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a link points to, so that renaming replaces the target and not the link. Links are
// followed one by one, a relative one from its own folder, so a link to a file that does not
// exist yet still names that file. A loop of links leaves the path as it is.
std::string ResolveTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), link, sizeof link - 1);
        if (length <= 0) {
            return current;
        }
        const std::string target(link, static_cast<size_t>(length));
        if (target.front() == '/') {
            current = target;
        } else {
            current = FolderOf(current);
            current += '/';
            current += target;
        }
    }
    return path;
}

// Our own temporary files: "<name>.tmp-" and the six characters mkstemp puts in.
bool IsOwnTempName(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A save cut short by SIGKILL or a file size limit leaves its temporary file behind; the next save
// removes those of the same file that belong to this user. The program runs once per user, so no
// other save of the same file can be under way.
void RemoveStaleTemps(const std::string& target) {
    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp-";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const int fd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        struct stat info {};
        if (IsOwnTempName(entry->d_name, prefix) &&
            fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid()) {
            unlinkat(fd, entry->d_name, 0);
        }
    }
    closedir(listing);
}

bool WriteAll(int fd, const std::string& content, std::string& error) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = ErrorText(errno);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error,
                   size_t maxBytes) {
    content.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        error = ErrorText(errno);
    } else if (S_ISDIR(info.st_mode)) {
        error = ErrorText(EISDIR);
        ok = false;
    } else if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ok = false;
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = "the file is too large";
        ok = false;
    }
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = ErrorText(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (content.size() + static_cast<size_t>(got) > maxBytes) {
            error = "the file is too large";  // it grew while being read
            ok = false;
        } else {
            content.append(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    if (!ok) {
        content.clear();
    }
    return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error) {
    const std::string target = ResolveTarget(path);
    RemoveStaleTemps(target);
    std::string temp = target + ".tmp-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }
    // mkstemp creates the file for the owner only; give it what the old file had, or what a
    // newly created file would get under the user's umask.
    struct stat old {};
    mode_t mode = 0;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        // The program runs one thread, so reading the umask by setting it back is safe.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd, mode) != 0) {
        // A mode we cannot set is no reason to fail the save.
    }
    bool ok = WriteAll(fd, content, error);
    if (ok && fsync(fd) != 0) {
        error = ErrorText(errno);
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        error = ErrorText(errno);
        ok = false;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        error = ErrorText(errno);
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced changes nothing for the user.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

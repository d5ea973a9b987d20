#include "core/config/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string ErrorText(int code) {
    return std::strerror(code);
}

// The file a link points to, so that renaming replaces the target and not the link.
std::string ResolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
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

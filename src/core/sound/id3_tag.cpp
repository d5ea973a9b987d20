/*
 * Reads the 128-byte ID3v1 tag from the end of a file. ReadId3Tag opens the path through
 * OpenRegularFile, which turns a missing file, a folder or any other non-regular file into a
 * DeviceResult failure. ReadTail then fetches the last 128 bytes, and HasTagMark checks them for
 * "TAG". A short or unmarked file gets EmptyId3Tag instead. Id3Text takes a zero-ended text field
 * out of a tag.
 */
#include "core/sound/id3_tag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

DeviceResult ErrnoFailure(int error, const std::string& path) {
    return DeviceResult::Failure(error, std::strerror(error) + std::string(" ('") + path + "')");
}

// Opens a regular file; a folder, pipe or device gives an error instead of a descriptor.
int OpenRegularFile(const std::string& path, int flags, DeviceResult& result) {
    // O_NONBLOCK lets open on a named pipe return at once instead of waiting for a writer; the
    // type check below then refuses it.
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result = ErrnoFailure(errno, path);
        return -1;
    }
    struct stat info {};
    // If fstat fails, info stays zeroed, so the failure takes the EINVAL branch.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close(fd);
        result = S_ISDIR(info.st_mode)
                     ? ErrnoFailure(error, path)
                     : DeviceResult::Failure(error, "Not a regular file ('" + path + "')");
        return -1;
    }
    return fd;
}

bool ReadTail(int fd, Id3v1Block& tail) {
    const off_t size = lseek(fd, 0, SEEK_END);
    // A 100-byte file fails the size check; a 1000-byte file is read from offset 872. A short read
    // also counts as no tag.
    return size >= static_cast<off_t>(tail.size()) &&
           pread(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) ==
               static_cast<ssize_t>(tail.size());
}

bool HasTagMark(const Id3v1Block& tag) {
    return tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G';
}

}  // namespace

Id3v1Block EmptyId3Tag() {
    Id3v1Block tag{};
    tag[0] = 'T';
    tag[1] = 'A';
    tag[2] = 'G';
    return tag;
}

std::string Id3Text(const Id3v1Block& tag, size_t offset, size_t width) {
    const auto* begin = reinterpret_cast<const char*>(tag.data() + offset);
    // strnlen stops at width, so a title filling all 30 bytes with no zero still gives 30
    // characters.
    return std::string(begin, strnlen(begin, width));
}

DeviceResult ReadId3Tag(const std::string& path, Id3v1Block& tag) {
    DeviceResult result;
    const int fd = OpenRegularFile(path, O_RDONLY, result);
    if (fd < 0) {
        return result;
    }
    if (!ReadTail(fd, tag) || !HasTagMark(tag)) {
        tag = EmptyId3Tag();
    }
    close(fd);
    return result;
}

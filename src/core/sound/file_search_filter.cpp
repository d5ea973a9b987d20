/*
 * Matches tests directory listing records against name texts and an optional date range. File
 * times are whole nanoseconds, read at once here or, for a found file, lazily on first request.
 */
#include "core/sound/file_search_filter.h"

#include <sys/stat.h>

#include "core/util/text_utils.h"

FileTime ReadFileTime(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return 0;
    }
    // Example: 1 s and 5 ns give 1000000005.
    return static_cast<FileTime>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

FileTime FoundFile::LastWritten() const {
    // Only the first call reads the file. Later calls return the kept value, including a 0 from a
    // failed read, without reading again.
    if (timePending_) {
        timePending_ = false;
        lastWritten_ = ReadFileTime(path);
    }
    return lastWritten_;
}

void FoundFile::SetLastWritten(FileTime time) {
    lastWritten_ = time;
    timePending_ = false;
}

void FileSearchFilter::Clear() {
    earliest = 0;
    latest = 0;
    dateTestOn = false;
}

namespace {

bool ContainsAny(const std::string& text, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
        if (text.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Matches(const FileSearchFilter& filter, const DirListingRecord& record) {
    // With nothing to test, every record passes, even one whose time was not read.
    if (filter.includeTexts.empty() && filter.excludeTexts.empty() && !filter.dateTestOn) {
        return true;
    }
    // Only the name is lower-cased, so a text holding an upper-case ASCII letter never matches.
    const std::string name = LowerAscii(record.name);
    // Exclusion is tested first, so it wins over inclusion.
    if (ContainsAny(name, filter.excludeTexts)) {
        return false;
    }
    if (!filter.includeTexts.empty() && !ContainsAny(name, filter.includeTexts)) {
        return false;
    }
    if (filter.dateTestOn) {
        if (filter.earliest != 0 && record.lastWritten < filter.earliest) {
            return false;
        }
        if (filter.latest != 0 && record.lastWritten > filter.latest) {
            return false;
        }
    }
    return true;
}

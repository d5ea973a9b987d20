// Trimming: when the log reaches its size limit it is cut back to its most recent part, and the
// whole file as it was is appended to name + ".old".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/log/log_file.h"

namespace {

constexpr const char* kStartBanner = "::: [ Starting ";
constexpr size_t kCopyChunk = 2054;

struct KeepPlan {
    int64_t keepFrom = LogFile::kNone;
    bool dropFirstLine = false;
    bool skipToBanner = false;
};

// Which part of the file survives a trim in the given mode.
KeepPlan PlanTrim(int mode, int64_t size, int64_t secondStart, int64_t latestStart,
                  int64_t previousStart) {
    const int64_t half = size / 2;
    if (mode == 0) {
        return {LogFile::kNone, true, false};
    }
    // Keeping from offset 0 would keep the whole file and trim again at once, without end.
    if (mode == 1 && secondStart > 0) {
        return {secondStart, false, false};
    }
    if ((mode == 1 || mode == 3) && half < latestStart) {
        return {half, false, true};
    }
    if ((mode == 1 || mode == 3 || mode == 4) && half <= latestStart) {
        return {latestStart, false, false};
    }
    if ((mode == 1 || mode == 3 || mode == 4 || mode == 5) && half <= previousStart) {
        return {previousStart, false, false};
    }
    return {half, true, false};
}

}  // namespace

bool LogFile::Trim(bool force, int mode) {
    if (file_ == nullptr || size_ == 0 || (!force && (size_ < maxSize_ || trimFailed_))) {
        return false;
    }
    // A kept part still at the limit is cut again; each pass keeps less than the file held, and a
    // pass that would not is the last, so this ends in every mode. The archive gets the whole
    // file once, at the first pass: the later ones cut what it holds already.
    bool again = true;
    bool archive = true;
    while (again) {
        const int64_t before = size_;
        Close();
        const KeepPlan plan = PlanTrim(mode, size_, secondStart_, latestStart_, previousStart_);
        if (!RewriteKeeping(fileName_, plan.keepFrom, plan.dropFirstLine, plan.skipToBanner,
                            std::exchange(archive, false))) {
            trimFailed_ = true;  // no retry on every line; the next Open tries again
            ReopenForAppend();
            return false;
        }
        again = size_ > 0 && size_ >= maxSize_ && size_ < before;
    }
    return true;
}

bool LogFile::ReopenForAppend() {
    Close();
    std::string error;
    file_ = OpenRegularFile(fileName_, true, error);
    if (file_ == nullptr) {
        NoteError(error);
        ResetCounters();
        return false;
    }
    return Load(true);
}

namespace {

// Puts the whole old file back after a failed trim step.
bool RestoreFromBackup(const std::string& backup, const std::string& name) {
    return std::rename(backup.c_str(), name.c_str()) == 0;
}

}  // namespace

bool LogFile::RewriteKeeping(const std::string& name, int64_t keepFrom, bool dropFirstLine,
                             bool skipToBanner, bool archive) {
    if (name.empty()) {
        return false;
    }
    const std::string backup = name + ".tmpbak";
    std::error_code error;
    std::filesystem::copy_file(name, backup, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        NoteError(error.message());
        return false;
    }
    bool ok = WriteKeptPart(name, backup, keepFrom, dropFirstLine, skipToBanner);
    // The archive gets the old file before the backup goes: until the append has succeeded the
    // backup may be the only whole copy.
    if (ok && archive && !AppendFileToFile(backup, name + ".old")) {
        NoteError("the log could not be appended to " + name + ".old");
        ok = false;
    }
    if (!ok) {
        if (!RestoreFromBackup(backup, name)) {
            NoteError("the untrimmed log is kept in " + backup);
        }
        return false;
    }
    std::filesystem::remove(backup, error);
    return ReopenForAppend();
}

bool LogFile::WriteKeptPart(const std::string& name, const std::string& backup, int64_t keepFrom,
                            bool dropFirstLine, bool skipToBanner) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr) {
        NoteError(std::strerror(errno));
        return false;
    }
    bool ok = true;
    if (keepFrom != kNone) {
        std::FILE* copy = std::fopen(backup.c_str(), "rb");
        ok = copy != nullptr && std::fseek(copy, static_cast<long>(keepFrom), SEEK_SET) == 0;
        std::string line;
        while (ok && ReadPiece(copy, line)) {
            StripLineEnd(line);
            if (skipToBanner) {
                if (!line.starts_with(kStartBanner)) {
                    continue;
                }
                skipToBanner = false;
                dropFirstLine = false;
            } else if (dropFirstLine) {
                dropFirstLine = false;
                continue;
            }
            ok = std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
                 std::fwrite("\r\n", 1, 2, out) == 2;
        }
        ok = ok && std::ferror(copy) == 0;
        if (copy != nullptr) {
            std::fclose(copy);  // NOLINT(cert-err33-c): read only, nothing to lose
        }
    }
    if (!ok) {
        NoteError(std::strerror(errno));
    }
    if (std::fclose(out) != 0 && ok) {
        NoteError(std::strerror(errno));
        ok = false;
    }
    return ok;
}

bool LogFile::AppendFileToFile(const std::string& source, const std::string& target) {
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    const long length = std::fseek(in, 0, SEEK_END) == 0 ? std::ftell(in) : -1;
    std::FILE* out = length >= 0 && std::fseek(in, 0, SEEK_SET) == 0
                         ? std::fopen(target.c_str(), "a+b")
                         : nullptr;
    if (out == nullptr) {
        std::fclose(in);  // NOLINT(cert-err33-c): read only, nothing to lose
        return false;
    }
    char chunk[kCopyChunk];
    long copied = 0;
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        const size_t written = std::fwrite(chunk, 1, read, out);
        copied += static_cast<long>(written);
        if (written != read) {
            break;
        }
    }
    const bool readWhole = std::ferror(in) == 0;
    std::fclose(in);  // NOLINT(cert-err33-c): read only, nothing to lose
    const bool closed = std::fclose(out) == 0;
    return readWhole && closed && copied == length;
}

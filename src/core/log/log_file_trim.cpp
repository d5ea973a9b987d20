// Trimming: when the log reaches its size limit it is cut back to its most recent part, and the
// whole file as it was is appended to name + ".old".
#include <cstdio>
#include <filesystem>

#include "core/log/log_file.h"

namespace {

constexpr const char* kStartBanner = "::: [ Starting ";
constexpr size_t kCopyChunk = 2054;

struct KeepPlan {
    int64_t keepFrom = TKOtlog::kNone;
    bool dropFirstLine = false;
    bool skipToBanner = false;
};

// Which part of the file survives a trim in the given mode.
KeepPlan PlanTrim(int mode, int64_t size, int64_t secondStart, int64_t latestStart,
                  int64_t previousStart) {
    const int64_t half = size / 2;
    if (mode == 0) {
        return {TKOtlog::kNone, true, false};
    }
    if (mode == 1 && secondStart >= 0) {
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

bool TKOtlog::Trim(bool force, int mode) {
    if (file_ == nullptr || size_ == 0 || (!force && size_ < maxSize_)) {
        return false;
    }
    Close();
    const KeepPlan plan = PlanTrim(mode, size_, secondStart_, latestStart_, previousStart_);
    if (RewriteKeeping(fileName_, plan.keepFrom, plan.dropFirstLine, plan.skipToBanner)) {
        return true;
    }
    ReopenForAppend();
    return false;
}

void TKOtlog::ReopenForAppend() {
    Close();
    file_ = std::fopen(fileName_.c_str(), "a+b");
    if (file_ != nullptr) {
        Load(true);
    }
}

bool TKOtlog::RewriteKeeping(const std::string& name, int64_t keepFrom, bool dropFirstLine,
                             bool skipToBanner) {
    if (name.empty()) {
        return false;
    }
    const std::string backup = name + ".tmpbak";
    std::error_code error;
    std::filesystem::copy_file(name, backup, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        return false;
    }
    file_ = std::fopen(name.c_str(), "w+b");
    if (file_ == nullptr) {
        return false;
    }
    if (keepFrom != kNone) {
        std::FILE* copy = std::fopen(backup.c_str(), "rb");
        if (copy == nullptr) {
            return false;
        }
        std::fseek(copy, static_cast<long>(keepFrom), SEEK_SET);
        std::string line;
        while (ReadPiece(copy, line)) {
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
            std::fwrite(line.data(), 1, line.size(), file_);
            std::fwrite("\r\n", 1, 2, file_);
        }
        std::fclose(copy);
    }
    Close();
    // The archive gets the old file before the log is reopened: reopening may trim once more, and
    // that trim reuses the ".tmpbak" name.
    AppendFileToFile(backup, name + ".old");
    std::filesystem::remove(backup, error);
    Open(name, append_);
    return true;
}

bool TKOtlog::AppendFileToFile(const std::string& source, const std::string& target) {
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    std::fseek(in, 0, SEEK_END);
    const long length = std::ftell(in);
    std::rewind(in);
    std::FILE* out = std::fopen(target.c_str(), "a+b");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    char chunk[kCopyChunk];
    long copied = 0;
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        const size_t written = std::fwrite(chunk, 1, read, out);
        copied += static_cast<long>(written);
        if (written != read) {
            break;
        }
    }
    std::fclose(in);
    const bool closed = std::fclose(out) == 0;
    return closed && copied == length;
}

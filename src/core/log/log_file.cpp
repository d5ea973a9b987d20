/*
 * Keeps a plain-text log open on one stream. Open checks and loads the file, Load replays every
 * line into the view hooks and records where each run's start banner lies, and WriteLine appends
 * lines. Flushed writes may set off Trim, which cuts by those recorded offsets. NoteError keeps
 * the first failure's reason until the next Open, and Finish writes the end banner once and
 * closes.
 */
#include "core/log/log_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/util/time_text.h"

namespace {

// Lines starting with this are run starts; the trimming code finds runs by the same text.
constexpr const char* kStartBanner = "::: [ Starting ";

}  // namespace

// Opens a regular file for reading and writing. O_NONBLOCK keeps a pipe from blocking the open;
// the type is checked on the open descriptor, so a link swapped in between cannot slip through.
std::FILE* LogFile::OpenRegularFile(const std::string& name, bool append, std::string& error) {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        close(fd);
        return nullptr;
    }
    // Blocking is restored once the type is known, and the file is emptied only after that check,
    // so a non-regular target is never truncated.
    const int flags = fcntl(fd, F_GETFL);
    const bool ready = flags >= 0 &&
                       fcntl(fd, F_SETFL, (flags & ~O_NONBLOCK) | (append ? O_APPEND : 0)) == 0 &&
                       (append || ftruncate(fd, 0) == 0);
    std::FILE* file = ready ? fdopen(fd, append ? "a+b" : "w+b") : nullptr;
    // When fdopen fails the descriptor is still open here, so it is closed by hand.
    if (file == nullptr) {
        error = std::strerror(errno);
        close(fd);
    }
    return file;
}

LogFile::LogFile(const Clock& clock) : clock_(clock) {}

// Inside this destructor, virtual calls reach only this class's own hooks.
LogFile::~LogFile() {
    Finish();
}

void LogFile::Reset() {
    finished_ = false;
    Close();
    maxSize_ = 100000;
    trimMode_ = 3;
    ResetCounters();
}

void LogFile::ResetCounters() {
    size_ = 0;
    lineCount_ = 0;
    lastLine_.clear();
    firstStart_ = secondStart_ = latestStart_ = previousStart_ = kNone;
    ClearViews();
}

void LogFile::Finish() {
    if (finished_) {
        return;
    }
    DetachViews();
    LogEnd();
    Close();
    finished_ = true;
}

bool LogFile::Open(const std::string& fileName, bool append) {
    Close();
    fileName_ = fileName;
    append_ = append;
    // A new Open clears earlier failures, so automatic trimming is tried again and LastError
    // reports this file.
    trimFailed_ = false;
    lastError_.clear();
    std::string error;
    file_ = OpenRegularFile(fileName, append, error);
    if (file_ == nullptr) {
        NoteError(error);
        return false;
    }
    return Load(false);
}

int LogFile::Close() {
    if (file_ == nullptr) {
        return 0;
    }
    const int result = std::fclose(file_);
    file_ = nullptr;
    if (result != 0) {
        NoteError(std::strerror(errno));
    }
    return result;
}

void LogFile::NoteError(const std::string& reason) {
    if (lastError_.empty()) {
        lastError_ = reason;
    }
}

// Called for every byte of the log when it is opened at start-up: the stream belongs to one log on
// one thread, so each byte is taken without fgetc's lock, at a fraction of its cost.
bool LogFile::ReadPiece(std::FILE* file, std::string& piece) {
    piece.clear();
    int c;
    // A 5002-byte line with its CR LF reads as pieces of 2022, 2022 and 958 bytes, counted as
    // three lines.
    while (piece.size() < kMaxPiece && (c = getc_unlocked(file)) != EOF) {
        piece += static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    return !piece.empty();
}

void LogFile::StripLineEnd(std::string& text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 13) {
        text.pop_back();
    }
}

bool LogFile::Load(bool skipTrim) {
    if (file_ == nullptr) {
        return false;
    }
    ResetCounters();
    BeginViewUpdate();
    std::rewind(file_);
    lineEnded_ = true;
    std::string piece;
    while (ReadPiece(file_, piece)) {
        lineEnded_ = piece.back() == '\n';
        // Offsets are taken before the line end is stripped, so they are true file positions for
        // the trim.
        const int64_t offset = size_;
        size_ += static_cast<int64_t>(piece.size());
        ++lineCount_;
        StripLineEnd(piece);
        NoteLine(piece, offset);
        ShowLine(piece);
        lastLine_ = piece;
    }
    if (std::ferror(file_) != 0) {
        NoteError(std::strerror(errno));
        // The read error is cleared so it does not linger as the stream's error during later
        // writes.
        std::clearerr(file_);
    }
    // Seeking to the end puts new lines after the content and is the positioning C requires
    // between reading and writing on one stream.
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        NoteError(std::strerror(errno));
    }
    EndViewUpdate();
    // ReopenForAppend loads with skipTrim, so reloading after a trim cannot start another trim.
    if (!skipTrim) {
        Trim(false, trimMode_);
    }
    return true;
}

void LogFile::NoteLine(const std::string& text, int64_t offset) {
    if (text.starts_with(kStartBanner)) {
        NoteSessionStart(offset);
    }
}

void LogFile::NoteSessionStart(int64_t offset) {
    previousStart_ = latestStart_;
    // With start banners at offsets 0, 500 and 900, latestStart_ ends at 900 and previousStart_ at
    // 500.
    latestStart_ = offset;
    if (secondStart_ == kNone && firstStart_ != kNone) {
        secondStart_ = firstStart_;
    }
    if (firstStart_ == kNone) {
        firstStart_ = offset;
    }
}

bool LogFile::WriteLine(const std::string& text, bool flush, bool withTime) {
    if (file_ == nullptr) {
        return false;
    }
    const std::string line = withTime ? "[" + NowStamp() + "] " + text : text;
    bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
              std::fwrite("\r\n", 1, 2, file_) == 2;
    if (!ok) {
        NoteError(std::strerror(errno));
    }
    size_ += static_cast<int64_t>(line.size()) + 2;
    ++lineCount_;
    lineEnded_ = true;
    if (flush) {
        ok = Flush() && ok;
    }
    ShowLine(line);
    if (flush) {
        Trim(false, trimMode_);
    }
    return ok;
}

void LogFile::LogStart(const std::string& programText) {
    // A last line left without its line end (the program was killed mid-line, or the file was
    // edited) is ended first, so the banner starts a line of its own and is found as one.
    if (file_ != nullptr && !lineEnded_) {
        if (std::fwrite("\r\n", 1, 2, file_) != 2) {
            NoteError(std::strerror(errno));
        }
        size_ += 2;
        lineEnded_ = true;
    }
    // The banner's offset is the size after any added line end: a 1000-byte file lacking its last
    // line end gets the banner at 1002.
    NoteSessionStart(size_);
    WriteLine(kStartBanner + programText + " on " + NowStamp() + " ] :::", true, false);
}

void LogFile::LogEnd() {
    // The text's own CR LF plus the one WriteLine adds leaves an empty line after the end banner.
    WriteLine("::: [ Program ends on " + NowStamp() + " ] :::\r\n", true, false);
}

void LogFile::LogSection(const std::string& text) {
    const std::string inner = text.empty() ? NowStamp() : NowStamp() + " : " + text;
    WriteLine("*** [ " + inner + " ] ***", true, false);
}

bool LogFile::Flush() {
    if (file_ == nullptr) {
        return false;
    }
    if (std::fflush(file_) != 0) {
        NoteError(std::strerror(errno));
        return false;
    }
    return true;
}

void LogFile::Clear() {
    const bool append = append_;
    Close();
    // Reopening without append empties the file; the caller's append setting is then put back.
    Open(fileName_, false);
    append_ = append;
}

bool LogFile::ArchiveAndEmpty() {
    // Force bypasses the size limit and an earlier failed trim; mode 0 keeps nothing of the file.
    return Trim(true, 0);
}

std::string LogFile::NowStamp() const {
    // The global NowStamp is named with :: so this member does not call itself.
    return ::NowStamp(clock_);
}

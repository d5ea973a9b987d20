#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/util/clock.h"

// Writes a plain-text log: one line per event, CR LF line ends, optionally stamped with the date
// and time, framed by a start banner per program run and an end banner when it finishes. It notes
// where each run's start banner lies, so that when the file reaches its size limit it can cut the
// file back to the most recent runs, after appending the whole old file to name + ".old".
//
// Only a regular file is used as the log: it is opened without blocking and checked before it is
// read, so a pipe, a folder or a link to a device (/dev/zero, /dev/full) fails Open with a reason
// in LastError() instead of hanging the program. Every write, flush and close is checked; the
// first failure's reason stays in LastError().
class LogFile {
public:
    static constexpr int64_t kNone = -1;
    // Lines are read in pieces of at most this many bytes; a longer line reads as several.
    static constexpr size_t kMaxPiece = 2022;

    explicit LogFile(const Clock& clock);
    virtual ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Reset();
    // Writes the end banner and closes the file; runs only once.
    void Finish();
    // Opens the file (append keeps the content, otherwise it is emptied), reads it and trims it.
    bool Open(const std::string& fileName, bool append);
    // 0, or EOF when the file could not be closed cleanly (LastError() says why).
    int Close();
    bool Load(bool skipTrim);
    void SetMaxSize(int64_t bytes) { maxSize_ = bytes; }
    void SetTrimMode(int mode) { trimMode_ = mode; }
    void LogStart(const std::string& programText);
    void LogEnd();
    // Writes the line and CR LF; answers false when the file is not open or the write failed.
    bool WriteLine(const std::string& text, bool flush, bool withTime);
    void LogSection(const std::string& text);
    bool Flush();
    // Empties the file; nothing is archived.
    void Clear();
    // Appends the whole file to the archive and empties it.
    bool ArchiveAndEmpty();

    // Cuts the file back according to the trim mode (0 keep nothing, 1 from the second run,
    // 3 default, 4 from the latest run, 5 from the run before, 2 second half). Every pass keeps
    // less than the file held, so every mode ends. The backup copy (".tmpbak") is removed only
    // after the archive append succeeded; on any failure the untrimmed file is put back, the log
    // stays open for appending and no further automatic trim is tried until the next Open.
    bool Trim(bool force, int mode);

    std::string NowStamp() const;
    static bool AppendFileToFile(const std::string& source, const std::string& target);

    bool IsOpen() const { return file_ != nullptr; }
    bool IsFinished() const { return finished_; }
    int64_t Size() const { return size_; }
    int LineCount() const { return lineCount_; }
    const std::string& LastLine() const { return lastLine_; }
    const std::string& FileName() const { return fileName_; }
    // Why the last failed open, read, write, flush, close or trim failed; empty when none has.
    const std::string& LastError() const { return lastError_; }
    int64_t LatestStart() const { return latestStart_; }
    int64_t PreviousStart() const { return previousStart_; }

protected:
    virtual void BeginViewUpdate() {}
    virtual void ShowLine(const std::string&) {}
    virtual void EndViewUpdate() {}
    virtual void ClearViews() {}
    virtual void DetachViews() {}
    virtual void NoteLine(const std::string& text, int64_t offset);
    virtual void NoteSessionStart(int64_t offset);

private:
    // Opens name for reading and writing if it is a regular file (emptied unless append).
    static std::FILE* OpenRegularFile(const std::string& name, bool append, std::string& error);
    // Reads one line of at most kMaxPiece bytes, line end included; false at the end of the file.
    static bool ReadPiece(std::FILE* file, std::string& piece);
    // Removes every trailing character with a code from 0 to 13.
    static void StripLineEnd(std::string& text);
    void ResetCounters();
    // Cuts name back to the part from keepFrom on; with archive, the whole file as it was is
    // appended to name + ".old" first.
    bool RewriteKeeping(const std::string& name, int64_t keepFrom, bool dropFirstLine,
                        bool skipToBanner, bool archive);
    // Writes the part of backup from keepFrom on into name, CR LF line ends; every write checked.
    bool WriteKeptPart(const std::string& name, const std::string& backup, int64_t keepFrom,
                       bool dropFirstLine, bool skipToBanner);
    // After a trim: keep logging by reopening the file for appending, without trimming.
    bool ReopenForAppend();
    void NoteError(const std::string& reason);

    const Clock& clock_;
    std::FILE* file_ = nullptr;
    int64_t maxSize_ = 100000;
    std::string lastLine_;
    bool append_ = false;
    std::string fileName_;
    int64_t size_ = 0;
    int64_t firstStart_ = kNone;
    int64_t secondStart_ = kNone;
    int64_t latestStart_ = kNone;
    int64_t previousStart_ = kNone;
    int trimMode_ = 3;
    int lineCount_ = 0;
    bool finished_ = false;
    // Whether the file ends with a line end, so a new banner never joins an unfinished line.
    bool lineEnded_ = true;
    bool trimFailed_ = false;
    std::string lastError_;
};

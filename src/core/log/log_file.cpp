#include "core/log/log_file.h"

#include "core/util/time_text.h"

namespace {

constexpr const char* kStartBanner = "::: [ Starting ";

}  // namespace

TKOtlog::TKOtlog(const Clock& clock) : clock_(clock) {}

TKOtlog::~TKOtlog() {
    Finish();
}

void TKOtlog::Reset() {
    finished_ = false;
    Close();
    maxSize_ = 100000;
    trimMode_ = 3;
    ResetCounters();
}

void TKOtlog::ResetCounters() {
    size_ = 0;
    lineCount_ = 0;
    lastLine_.clear();
    firstStart_ = secondStart_ = latestStart_ = previousStart_ = kNone;
    ClearViews();
}

void TKOtlog::Finish() {
    if (finished_) {
        return;
    }
    DetachViews();
    LogEnd();
    Close();
    finished_ = true;
}

bool TKOtlog::Open(const std::string& fileName, bool append) {
    Close();
    fileName_ = fileName;
    append_ = append;
    file_ = std::fopen(fileName.c_str(), append ? "a+b" : "w+b");
    if (file_ == nullptr) {
        return false;
    }
    return Load(false);
}

int TKOtlog::Close() {
    if (file_ == nullptr) {
        return 0;
    }
    const int result = std::fclose(file_);
    file_ = nullptr;
    return result;
}

bool TKOtlog::ReadPiece(std::FILE* file, std::string& piece) {
    piece.clear();
    int c;
    while (piece.size() < kMaxPiece && (c = std::fgetc(file)) != EOF) {
        piece += static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    return !piece.empty();
}

void TKOtlog::StripLineEnd(std::string& text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 13) {
        text.pop_back();
    }
}

bool TKOtlog::Load(bool skipTrim) {
    if (file_ == nullptr) {
        return false;
    }
    ResetCounters();
    BeginViewUpdate();
    std::rewind(file_);
    std::string piece;
    while (ReadPiece(file_, piece)) {
        const int64_t offset = size_;
        size_ += static_cast<int64_t>(piece.size());
        ++lineCount_;
        StripLineEnd(piece);
        NoteLine(piece, offset);
        ShowLine(piece);
        lastLine_ = piece;
    }
    std::fseek(file_, 0, SEEK_END);
    EndViewUpdate();
    if (!skipTrim) {
        Trim(false, trimMode_);
    }
    return true;
}

void TKOtlog::NoteLine(const std::string& text, int64_t offset) {
    if (text.starts_with(kStartBanner)) {
        NoteSessionStart(offset);
    }
}

void TKOtlog::NoteSessionStart(int64_t offset) {
    previousStart_ = latestStart_;
    latestStart_ = offset;
    if (secondStart_ == kNone && firstStart_ != kNone) {
        secondStart_ = firstStart_;
    }
    if (firstStart_ == kNone) {
        firstStart_ = offset;
    }
}

void TKOtlog::WriteLine(const std::string& text, bool flush, bool withTime) {
    if (file_ == nullptr) {
        return;
    }
    const std::string line = withTime ? "[" + NowStamp() + "] " + text : text;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
    size_ += static_cast<int64_t>(line.size()) + 2;
    ++lineCount_;
    if (flush) {
        std::fflush(file_);
    }
    ShowLine(line);
    if (flush) {
        Trim(false, trimMode_);
    }
}

void TKOtlog::LogStart(const std::string& programText) {
    NoteSessionStart(size_);
    WriteLine(kStartBanner + programText + " on " + NowStamp() + " ] :::", true, false);
}

void TKOtlog::LogEnd() {
    WriteLine("::: [ Program ends on " + NowStamp() + " ] :::\r\n", true, false);
}

void TKOtlog::LogSection(const std::string& text) {
    const std::string inner = text.empty() ? NowStamp() : NowStamp() + " : " + text;
    WriteLine("*** [ " + inner + " ] ***", true, false);
}

void TKOtlog::Flush() {
    if (file_ != nullptr) {
        std::fflush(file_);
    }
}

void TKOtlog::Clear() {
    const bool append = append_;
    Close();
    Open(fileName_, false);
    append_ = append;
}

bool TKOtlog::ArchiveAndEmpty() {
    return Trim(true, 0);
}

std::string TKOtlog::NowStamp() const {
    return ::NowStamp(clock_);
}

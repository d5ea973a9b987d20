#pragma once

#include <functional>
#include <string>

#include "core/log/log_view.h"
#include "core/log/viewed_log_file.h"
#include "core/util/clock.h"

// The operations log: OperationsLog.txt in the configuration folder, kept from run to run, every
// line flushed at once, cut back when it reaches 2,000,000 bytes (trim mode 3 keeps the newest
// runs), the whole old file appended to OperationsLog.txt.old at each cut.
class OperationsLog {
public:
    static constexpr const char* kFileName = "OperationsLog.txt";
    static constexpr int64_t kMaxSize = 2000000;
    static constexpr int kTrimMode = 3;

    explicit OperationsLog(const Clock& clock) : writer_(clock) {}

    // Opens the log in the configuration folder (ending with "/") and writes the start banner.
    // `view` shows the log's lines (the options dialog's page) and may be null. When the file
    // cannot be opened the user is told with showUserMessage; the program then runs without a
    // file log. Answers whether the file is open.
    bool Create(const std::string& configFolder, LogView* view,
                const std::function<void(const std::string&)>& showUserMessage);

    // Shows the log in a view made after the log was opened: the file is read into it again, as
    // opening would have done.
    void AttachView(LogView* view);  // nullptr detaches the view

    // One stamped line, flushed at once. A text of several lines (a message box's) is one event:
    // its lines are joined with a space, so that no line of the log goes without its stamp.
    void LogOperation(const std::string& text);
    // Empties the file and its view; nothing is archived and no banner is written again.
    void Clear() { writer_.Clear(); }
    // The end banner and an empty line, then the file is closed; only the first call writes.
    void Finish() { writer_.Finish(); }

    bool IsOpen() const { return writer_.IsOpen(); }
    const std::string& FileName() const { return writer_.FileName(); }

private:
    ViewedLogFile writer_;
};

// "Somnicue v." + the program's version: the text of the start banner.
std::string ProgramVersionText();

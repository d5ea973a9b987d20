#pragma once

#include <string>

// An on-screen view of a log: a list of lines that the log writer fills. The Qt text widgets of the
// main window and the options dialog implement it.
class LogView {
public:
    virtual ~LogView() = default;
    virtual void BeginUpdate() = 0;
    virtual void AppendLine(const std::string& line) = 0;
    virtual void EndUpdate() = 0;
    virtual void ClearLines() = 0;
};

#pragma once

#include <string>
#include <vector>

#include "core/log/log_view.h"

// A log view that keeps what it was shown.
class RecordingLogView : public LogView {
public:
    void BeginUpdate() override { ++updates; }
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    void EndUpdate() override { --updates; }
    void ClearLines() override { lines.clear(); }

    std::vector<std::string> lines;
    int updates = 0;
};

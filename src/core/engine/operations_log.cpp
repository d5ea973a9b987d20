#include "core/engine/operations_log.h"

#include "version.h"

std::string ProgramVersionText() {
    return std::string("Somnicue v.") + SOMNICUE_VERSION;
}

bool OperationsLog::Create(const std::string& configFolder, LogView* view,
                           const std::function<void(const std::string&)>& showUserMessage) {
    writer_.AttachRichEdit(view);
    writer_.SetMaxSize(kMaxSize);
    writer_.SetTrimMode(kTrimMode);
    const std::string fileName = configFolder + kFileName;
    const bool opened = writer_.Open(fileName, true);
    if (!opened && showUserMessage) {
        // The reason (a folder, a pipe, no permission) tells the user what to mend.
        const std::string& reason = writer_.LastError();
        showUserMessage("ATTN: ERROR CREATING LOG FILE " + fileName +
                        (reason.empty() ? "" : " (" + reason + ")"));
    }
    // Does nothing without an open file.
    writer_.LogStart(ProgramVersionText());
    return opened;
}

void OperationsLog::LogOperation(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    writer_.WriteLine(line, true, true);
}

void OperationsLog::AttachView(LogView* view) {
    writer_.AttachRichEdit(view);
    if (view == nullptr) {
        return;
    }
    // Reading again recounts the same size and banner offsets; no trim on the way.
    if (writer_.IsOpen()) {
        writer_.Load(true);
    }
}

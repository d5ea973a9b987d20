#pragma once

#include "core/log/log_file.h"
#include "core/log/log_view.h"

// The log writer with up to two on-screen views (a plain-text and a rich-text one) that show every
// line written and, on opening, every line already in the file. The end banner written by Finish
// reaches the file only: the views are detached first.
class ViewedLogFile : public LogFile {
public:
    explicit ViewedLogFile(const Clock& clock) : LogFile(clock) {}
    ~ViewedLogFile() override;

    void AttachView(LogView* view) { view_ = view; }
    void AttachRichEdit(LogView* view) { richEdit_ = view; }

protected:
    void BeginViewUpdate() override;
    void ShowLine(const std::string& text) override;
    void EndViewUpdate() override;
    void ClearViews() override;
    void DetachViews() override;

private:
    template <typename F>
    void ForEachView(F action) {
        for (LogView* view : {view_, richEdit_}) {
            if (view != nullptr) {
                action(*view);
            }
        }
    }

    LogView* view_ = nullptr;
    LogView* richEdit_ = nullptr;
};

#pragma once

#include "core/log/log_file.h"
#include "core/log/log_view.h"

// The log writer with up to two on-screen views (a plain-text and a rich-text one) that show every
// line written and, on opening, every line already in the file. The end banner written by Finish
// reaches the file only: the views are detached first.
class TKOtlog_Memo : public TKOtlog {
public:
    explicit TKOtlog_Memo(const Clock& clock) : TKOtlog(clock) {}
    ~TKOtlog_Memo() override;

    void AttachMemo(LogView* view) { memo_ = view; }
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
        for (LogView* view : {memo_, richEdit_}) {
            if (view != nullptr) {
                action(*view);
            }
        }
    }

    LogView* memo_ = nullptr;
    LogView* richEdit_ = nullptr;
};

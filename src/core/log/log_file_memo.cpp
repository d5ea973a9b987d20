/*
 * Forwards the log's view hooks to whichever of the two attached views are set.
 */
#include "core/log/log_file_memo.h"

TKOtlog_Memo::~TKOtlog_Memo() {
    // Finish is called here so any view hooks it calls still reach these overrides.
    Finish();
}

void TKOtlog_Memo::BeginViewUpdate() {
    ForEachView([](LogView& view) { view.BeginUpdate(); });
}

void TKOtlog_Memo::ShowLine(const std::string& text) {
    ForEachView([&](LogView& view) { view.AppendLine(text); });
}

void TKOtlog_Memo::EndViewUpdate() {
    ForEachView([](LogView& view) { view.EndUpdate(); });
}

void TKOtlog_Memo::ClearViews() {
    ForEachView([](LogView& view) { view.ClearLines(); });
}

void TKOtlog_Memo::DetachViews() {
    memo_ = nullptr;
    richEdit_ = nullptr;
}

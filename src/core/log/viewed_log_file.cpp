/*
 * Sends each view hook of the log writer to the plain-text view and then the rich-text view,
 * skipping any that is not attached.
 */
#include "core/log/viewed_log_file.h"

ViewedLogFile::~ViewedLogFile() {
    Finish();
}

void ViewedLogFile::BeginViewUpdate() {
    ForEachView([](LogView& view) { view.BeginUpdate(); });
}

void ViewedLogFile::ShowLine(const std::string& text) {
    ForEachView([&](LogView& view) { view.AppendLine(text); });
}

void ViewedLogFile::EndViewUpdate() {
    ForEachView([](LogView& view) { view.EndUpdate(); });
}

void ViewedLogFile::ClearViews() {
    ForEachView([](LogView& view) { view.ClearLines(); });
}

void ViewedLogFile::DetachViews() {
    // Only the pointers are cleared; the views are not owned or destroyed here.
    view_ = nullptr;
    richEdit_ = nullptr;
}

#include "gui/main_window/plain_text_log_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// Appends at the bottom and shows the lines from their start (the box does not wrap). The cursor
// goes to the start of the last line, because a box shown later scrolls to its cursor: at the end
// of a long line that would hide the start of every line.
void Append(QPlainTextEdit* edit, const QString& text) {
    edit->appendPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    edit->setTextCursor(cursor);
    edit->horizontalScrollBar()->setValue(0);
}

}  // namespace

void PlainTextLogView::BeginUpdate() {
    ++updates_;
}

void PlainTextLogView::AppendLine(const std::string& line) {
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (updates_ == 0) {
        Append(edit_, text);
        return;
    }
    // A log of thousands of lines read at start-up goes into the box in one call.
    if (hasPending_) {
        pending_ += QLatin1Char('\n');
    }
    pending_ += text;
    hasPending_ = true;
}

void PlainTextLogView::EndUpdate() {
    if (updates_ > 0 && --updates_ == 0 && hasPending_) {
        Append(edit_, pending_);
        pending_.clear();
        hasPending_ = false;
    }
}

void PlainTextLogView::ClearLines() {
    pending_.clear();
    hasPending_ = false;
    edit_->clear();
}

#pragma once

#include <QString>

#include "core/log/log_view.h"

class QPlainTextEdit;

// A log view on a read-only text box (the options dialog's log page).
class PlainTextLogView : public LogView {
public:
    explicit PlainTextLogView(QPlainTextEdit* edit) : edit_(edit) {}

    void BeginUpdate() override;
    void AppendLine(const std::string& line) override;
    void EndUpdate() override;
    void ClearLines() override;

private:
    QPlainTextEdit* edit_;
    int updates_ = 0;
    // Lines added during an update, shown in one go at its end.
    QString pending_;
    bool hasPending_ = false;
};

/*
 * Shows each user message in a modal information box over the main window, or with no parent while
 * that window is hidden or already destroyed.
 */
#include "gui/main_window/message_boxes.h"

#include <QMessageBox>

void MessageBoxes::ShowUserMessage(const std::string& text) {
    QWidget* over = parent_ != nullptr && parent_->isVisible() ? parent_.data() : nullptr;
    QMessageBox::information(over, "Somnicue",
                             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

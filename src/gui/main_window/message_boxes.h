#pragma once

#include <QPointer>
#include <QWidget>

#include "core/config/settings_ports.h"

// User messages as standard message boxes with an OK button, over the main window while it shows.
class MessageBoxes : public UserMessages {
public:
    void SetParent(QWidget* window) { parent_ = window; }
    void ShowUserMessage(const std::string& text) override;

private:
    QPointer<QWidget> parent_;
};

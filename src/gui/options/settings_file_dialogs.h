#pragma once

#include "core/config/settings_ports.h"

class QWidget;

// The Save As and Load From file dialogs of the settings, as Qt file dialogs over a parent window.
class SettingsFileDialogs : public SettingsFileChooser {
public:
    explicit SettingsFileDialogs(QWidget* parent) : parent_(parent) {}

    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;

private:
    std::optional<std::string> Run(const FileDialogRequest& request, bool save);

    QWidget* parent_;
};

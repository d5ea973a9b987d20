#pragma once

#include <QObject>

#include "core/config/settings_ports.h"

class Settings;
class TOptionsForm;

// Makes every settings control of the options dialog a two-way view of the Settings object: an
// edit changes the setting at once (so the program acts on unsaved edits), and a changed setting
// (loaded from a file, or set by the program) shows in its control. It also reads and restores
// the dialog's own window placement for the settings file. Lives as long as the dialog.
class OptionsBinding : public QObject, public DialogPlacement {
    Q_OBJECT

public:
    OptionsBinding(TOptionsForm& form, Settings& settings);
    ~OptionsBinding() override;

    WindowPlacement CurrentPlacement() const override;
    void RestorePlacement(const WindowPlacement& placement) override;

private:
    void Bind(QWidget* control, std::string_view name);
    void ShowValue(std::string_view name);

    TOptionsForm& form_;
    Settings& settings_;
    int listenerId_ = 0;
};

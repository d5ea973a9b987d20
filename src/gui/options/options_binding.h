#pragma once

#include <QObject>
#include <map>
#include <string_view>

#include "core/config/settings_ports.h"
#include "core/config/settings_table.h"

class QWidget;
class Settings;
class OptionsWindow;

// Makes every settings control of the options dialog a two-way view of the Settings object: an
// edit changes the setting at once (so the program acts on unsaved edits), and a changed setting
// (loaded from a file, or set by the program) shows in its control. It also reads and restores
// the dialog's own window placement for the settings file. Lives as long as the dialog.
//
// Every setting of the options section is shown by the control of its name: a check box for a
// Bool, a number field or a list for an Int, a line edit for a Text, a multi-line box for Lines.
class OptionsBinding : public QObject, public DialogPlacement {
    Q_OBJECT

public:
    // Throws std::logic_error naming every option that has no control, or a control of a kind
    // the binding does not know for it: an option the dialog silently does not show is a
    // programming error, and the dialog's tests make it.
    OptionsBinding(OptionsWindow& form, Settings& settings);
    ~OptionsBinding() override;

    WindowPlacement CurrentPlacement() const override;
    void RestorePlacement(const WindowPlacement& placement) override;

private:
    void Bind(QWidget* control, const SettingEntry& entry);
    void ShowValue(std::string_view name);

    OptionsWindow& form_;
    Settings& settings_;
    // The bound controls by control name (views into the settings table).
    std::map<std::string_view, std::pair<const SettingEntry*, QWidget*>> bound_;
    int listenerId_ = 0;
};

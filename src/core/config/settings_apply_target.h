#pragma once

#include "core/config/settings.h"

// What the settings code asks of the main window. SettingsManager calls these in a fixed order
// (see settings_manager.h); the main window implements them. NullSettingsApplyTarget stands in
// until it exists.
class SettingsApplyTarget {
public:
    virtual ~SettingsApplyTarget() = default;

    // --- Saving and loading ---
    // Before a save or load: a floating window (and settings not loading) records its rectangle in
    // the docking state; then the floating rectangle is copied into FloatLeft, FloatTop, FloatWidth
    // and FloatHeight.
    virtual void RecordFloatRect(Settings& settings) = 0;
    // At a save: the current Place, LastPlace, Dock*, AppBarMonitorId into settings.
    virtual void StoreWindowValues(Settings& settings) = 0;
    // Whether the main window is hidden now (saved as CheckBoxWasMinimized).
    virtual bool IsWindowHidden() const = 0;
    // The docking state's current placement (kPlaceLeft..kPlaceFloating).
    virtual long long CurrentPlacement() const = 0;
    // After a full load read the file: LastPlace, Dock*, AppBarMonitorId go to the docking state;
    // a floating window takes the Float* rectangle, which also becomes the docking state's floating
    // rectangle; the dock re-applies its transparency.
    virtual void RestoreWindowValues(const Settings& settings) = 0;
    // End of a full load: the docking state takes the loaded placement.
    virtual void SetPlacement(long long placement) = 0;
    // End of a full load: a window more than 20 pixels outside the desktop is pulled back.
    virtual void FitFormToDesktopLoosely() = 0;
    // True while a load runs: the window does not record its rectangle nor advance queued sounds.
    virtual void SetLoadingSettings(bool loading) = 0;

    // --- ApplySettings, in its order ---
    // 1 (also after every load): the options dialog's "Hide from taskbar" box is shown exactly
    //   when the tray mode is not "Never".
    virtual void ShowHideFromTaskbarBox(bool visible) = 0;
    virtual void ClearHotKeys() = 0;  // 2
    // 3 start with the system and 4 version tracking are done by SettingsManager itself.
    virtual void UpdateMenuForPlacement(long long placement) = 0;  // 5 menu only when floating
    virtual void SetIntroPanelVisible(bool visible) = 0;           // 6
    virtual void SetDockStretch(bool fullSize) = 0;                // 7 CheckBox_FullSizeDock,
    virtual void SetDockMode(long long mode) = 0;                  //   ComboBox_DockMode,
    virtual void SetDockingAllowed(bool allowed) = 0;              //   CheckBoxAllowDocking
    virtual void SetMinimizeToTray(bool minimizeToTray) = 0;       // 8 tray mode 0 or 1,
    virtual void ApplyTaskbarRule(bool hideFromTaskbar) = 0;       //   then the taskbar button
    virtual void CheckEpisodesFinished() = 0;                      // 9
    virtual void RecordSoundListChecks() = 0;
    virtual void UpdateTrayIconVisibility() = 0;  // 10
    virtual void ReAssertOnTop(bool force) = 0;   // 11, always forced here
};

// Does nothing; keeps the window values that were loaded, so they survive the next save.
class NullSettingsApplyTarget : public SettingsApplyTarget {
public:
    void RecordFloatRect(Settings&) override {}
    void StoreWindowValues(Settings&) override {}
    bool IsWindowHidden() const override { return false; }
    long long CurrentPlacement() const override { return kPlaceFloating; }
    void RestoreWindowValues(const Settings&) override {}
    void SetPlacement(long long) override {}
    void FitFormToDesktopLoosely() override {}
    void SetLoadingSettings(bool) override {}
    void ShowHideFromTaskbarBox(bool) override {}
    void ClearHotKeys() override {}
    void UpdateMenuForPlacement(long long) override {}
    void SetIntroPanelVisible(bool) override {}
    void SetDockStretch(bool) override {}
    void SetDockMode(long long) override {}
    void SetDockingAllowed(bool) override {}
    void SetMinimizeToTray(bool) override {}
    void ApplyTaskbarRule(bool) override {}
    void CheckEpisodesFinished() override {}
    void RecordSoundListChecks() override {}
    void UpdateTrayIconVisibility() override {}
    void ReAssertOnTop(bool) override {}
};

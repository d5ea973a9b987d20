#pragma once

#include <functional>

class Settings;

// The settings the tray and window states read, each at the moment of use. A narrow accessor
// keeps the desktop integration independent of how the settings are stored.
struct WindowStateSettings {
    // 0 "Show always; minimize to tray", 1 "Show when minimized; minimize to tray", 2 "Never".
    std::function<int()> trayMode;
    std::function<bool()> hideFromTaskbar;
    // 0 average, 1 minimal (trimmed while hidden), 2 stay in memory longer.
    std::function<int()> memoryMode;
    std::function<bool()> keepOnTop;
    std::function<bool()> onTopEvenDocked;
    // The first-minimise balloon has been shown (stored with the settings).
    std::function<bool()> firstMinimizeShown;
    std::function<void()> markFirstMinimizeShown;
    std::function<bool()> autoHideAlerts;
    std::function<int()> autoHideAlertSeconds;
    // Docking: allowed at all, the mode, full size, the last edge, the dock's thickness.
    std::function<bool()> dockingAllowed;
    std::function<int()> dockMode;
    std::function<bool()> fullSizeDock;
    std::function<int()> lastPlace;
    std::function<void(int)> setLastPlace;
    std::function<int()> dockWidth;
    std::function<int()> dockHeight;
};

// The accessor over the program's settings object.
WindowStateSettings WindowStateSettingsFrom(Settings& settings);

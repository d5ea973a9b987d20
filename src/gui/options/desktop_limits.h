#pragma once

class OptionsWindow;

// What the desktop in use does not let a program do, as the options show it.
struct DesktopLimits {
    // No system tray: the window minimises to the taskbar instead of hiding to the tray.
    bool noTray = false;
    // Wayland: no window above the others, no placing or docking, no leaving the taskbar.
    bool wayland = false;
};

// The desktop the program runs on now; hasTray is the tray's answer the program already has.
DesktopLimits CurrentDesktopLimits(bool hasTray);

// Greys each option the desktop cannot carry out and puts a short note under it saying why. The
// values stay stored and apply again on a desktop that allows them.
void ShowDesktopLimits(OptionsWindow& options, const DesktopLimits& limits);

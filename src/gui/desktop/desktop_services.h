#pragma once

#include <QString>

#include <string>

// What the main window asks of the desktop integration: tray and window states, single instance
// and command line, help and web links, the update check. The main window calls these at the
// points where the program's start-up, menus and closing need them; the desktop integration
// fills them in. Until it does, NullDesktopServices answers each request with nothing.

// Tray icon, hiding and restoring, keep-on-top, docking, the alert pop-up.
class WindowStates {
public:
    virtual ~WindowStates() = default;
    virtual bool IsWindowHidden() const = 0;
    virtual void HideToTray() = 0;
    virtual void RestoreFromTray() = 0;
    virtual bool IsTrayIconVisible() const = 0;
    virtual void UpdateTrayIconVisibility() = 0;
    // Removes the tray icon and adds it again when it is visible.
    virtual void RefreshTrayIcon() = 0;
    // "Hide form" enabled when the window shows, "Restore form" when it is hidden.
    virtual void UpdateTrayMenuItems() = 0;
    virtual void ShowFirstMinimizeBalloon() = 0;
    virtual void ReAssertOnTop(bool force) = 0;
    virtual void ToggleDocking() = 0;
    virtual void ShowTestAlert() = 0;
};

// One running copy per user, and the command line.
class InstanceService {
public:
    virtual ~InstanceService() = default;
    // True when another copy runs and this one must hand over its command line and leave.
    virtual bool MustGiveWayToRunningInstance() = 0;
    virtual void ProcessOwnCommandLine() = 0;
    // Arguments a second copy handed over, processed on the 30 ms timer after the first run.
    virtual void ProcessPendingInstanceArgs() = 0;
    // The greeting balloon when the program starts hidden in the tray.
    virtual void ShowGreetingBalloon() = 0;
};

// Help, web pages, About, the volume mixer.
class HelpLinks {
public:
    virtual ~HelpLinks() = default;
    virtual void ShowHelpContents() = 0;
    // The help page at one of its sections (the "id" of its heading).
    virtual void ShowHelpSection(const QString& section) = 0;
    virtual void LearnMoreAboutLucidDreaming() = 0;
    virtual void VisitHomepage() = 0;
    virtual void VisitForum() = 0;
    virtual void ShowAbout() = 0;
    virtual void OpenVolumeMixer() = 0;
};

// The check for a newer version.
class UpdateChecker {
public:
    virtual ~UpdateChecker() = default;
    virtual void CheckForUpdates(const std::string& switches) = 0;
};

// The desktop integration's parts not built yet: every request does nothing.
class NullDesktopServices : public InstanceService, public HelpLinks, public UpdateChecker {
public:
    bool MustGiveWayToRunningInstance() override { return false; }
    void ProcessOwnCommandLine() override {}
    void ProcessPendingInstanceArgs() override {}
    void ShowGreetingBalloon() override {}
    void ShowHelpContents() override {}
    void ShowHelpSection(const QString&) override {}
    void LearnMoreAboutLucidDreaming() override {}
    void VisitHomepage() override {}
    void VisitForum() override {}
    void ShowAbout() override {}
    void OpenVolumeMixer() override {}
    void CheckForUpdates(const std::string&) override {}
};

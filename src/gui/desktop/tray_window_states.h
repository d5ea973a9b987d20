#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QString>

#include "gui/desktop/desktop_services.h"
#include "gui/desktop/window_docking.h"

class AlertPopup;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// What the tray icon shows: the night's state.
enum class TrayIconState { Disengaged, Engaged, Playing };

// The tray icon and the main window's states: hiding to the tray and restoring, the tray icon's
// three modes, its balloons, the taskbar button, memory while hidden, keep-on-top and the alert
// pop-up. Where the desktop has no tray, the program behaves as in mode 2 ("Never"): hiding
// minimises the window, so the user can always get it back.
class TrayWindowStates : public QObject, public WindowStates {
    Q_OBJECT

public:
    struct Context {
        QWidget* window = nullptr;
        QMenu* trayMenu = nullptr;
        QAction* restoreItem = nullptr;  // "Restore form"
        QAction* hideItem = nullptr;     // "Hide form"
        // Start-up complete, no exit requested, not logging off, not loading settings.
        std::function<bool()> isRunningNormally;
        // An exit was requested or the session ends.
        std::function<bool()> isExiting;
        std::function<bool()> isOptionsDialogVisible;
        // What the tray icon shows, asked whenever the status text changes.
        std::function<TrayIconState()> iconState;
        // Where the program's icons are (the program folder's "icons/").
        QString iconFolder;
        // The window was docked or floats again (the menu bar shows only while floating).
        std::function<void(int place)> placementChanged;
        // Told once, when a tray icon is first wanted and the desktop has no tray.
        std::function<void(const QString& text)> noTray;
        // The icon was clicked or activated in any way (the sleeper's answer to a soft tone).
        std::function<void()> activated;
    };

    // Reads its options from the settings at the moment of use, and writes back the first-minimise
    // note and the last docked edge; the settings outlive this object.
    TrayWindowStates(Context context, Settings& settings);
    ~TrayWindowStates() override;

    bool IsWindowHidden() const override;
    void HideToTray() override;
    void RestoreFromTray() override;
    bool IsTrayIconVisible() const override;
    void UpdateTrayIconVisibility() override;
    void RefreshTrayIcon() override;
    void UpdateTrayMenuItems() override;
    void ShowFirstMinimizeBalloon() override;
    void ReAssertOnTop(bool force) override;
    void ToggleDocking() override;
    void ShowTestAlert() override;

    // Double-click on the tray icon: restore when hidden, hide otherwise.
    void ToggleTrayVisibility();
    // A balloon from the tray icon; nothing when the icon is not visible at that moment.
    void ShowTrayBalloon(const QString& title, const QString& text, int seconds);
    // The status text becomes the icon's tool tip after the program's name, and the icon follows
    // the night's state.
    void SetTrayStatus(const QString& text);
    // "Hide from taskbar", applied with the settings: only in tray modes 0 and 1.
    void ApplyTaskbarRule();
    // Memory mode 1: hands freed memory back to the system while no window shows.
    void TrimMemoryIfIdle();
    // The effective tray mode: the setting, or 2 when the desktop has no tray.
    int TrayMode();
    bool HasTray();
    // Whether hiding the window puts it in the tray (else it is minimised to the taskbar).
    bool HidesToTray();

    // Docking: the placement as stored ("Place"), set when the settings are loaded.
    int Placement() const { return docking_.Placement(); }
    void SetPlacement(int place);
    // Where the window floats: at once while floating, at the undock while docked.
    void SetFloatingRect(const QRect& rect) { docking_.SetFloatingRect(rect); }
    QRect DockedFloatingRect() const { return docking_.FloatingRect(); }

    QSystemTrayIcon* TrayIcon() const { return tray_; }
    AlertPopup& Alerts();
    bool TaskbarHidden() const { return taskbarHidden_; }
    bool IsOnTop() const;
    QIcon IconFor(TrayIconState state) const;

signals:
    // A balloon was handed to the tray (for the log and the tests).
    void BalloonShown(const QString& title, const QString& text);
    // Memory was handed back (memory mode 1).
    void MemoryTrimmed();

protected:
    // Follows the window's own state changes: a minimise or restore by the window manager.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The program's icon for every window (main window, options, About).
    void SetProgramIcon();
    void AfterMinimize();
    // The window manager minimised the window (its title-bar button, a taskbar click): in tray
    // modes 0 and 1 it goes to the tray as "Hide form" sends it.
    void MinimizedByWindowManager();
    void AfterPlacementChange();
    void SetWindowTopmost(bool on);
    bool IsForegroundFullScreen() const;

    Context context_;
    Settings& settings_;
    WindowDocking docking_;
    QSystemTrayIcon* tray_ = nullptr;
    bool noTrayTold_ = false;
    AlertPopup* alert_ = nullptr;
    bool taskbarHidden_ = false;
    int alertCounter_ = 0;
    QString status_;
    TrayIconState iconState_ = TrayIconState::Disengaged;
    QElapsedTimer restoredByClick_;
};

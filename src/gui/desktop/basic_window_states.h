#pragma once

#include <functional>

#include <QObject>

#include "gui/desktop/desktop_services.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The least the program needs of a tray: an icon with the tray menu, shown while the window is
// hidden ("Show when minimized", the default tray mode), double-click to hide or restore. Without
// a system tray the window is minimised instead of hidden, so the user can always get it back.
// Tray modes, balloons, on-top, docking and the alert pop-up come with the desktop integration.
class BasicWindowStates : public QObject, public WindowStates {
    Q_OBJECT

public:
    BasicWindowStates(QWidget* window, QMenu* trayMenu, QAction* restoreItem, QAction* hideItem,
                      std::function<bool()> isRunningNormally);

    bool IsWindowHidden() const override;
    void HideToTray() override;
    void RestoreFromTray() override;
    bool IsTrayIconVisible() const override;
    void UpdateTrayIconVisibility() override;
    void RefreshTrayIcon() override;
    void UpdateTrayMenuItems() override;
    void ShowFirstMinimizeBalloon() override {}
    void ReAssertOnTop(bool) override {}
    void ToggleDocking() override {}
    void ShowTestAlert() override {}

    // Null when the desktop has no system tray (or before the icon is first needed).
    QSystemTrayIcon* TrayIcon() const { return tray_; }

private:
    // Asking the desktop for its tray takes a moment; it is asked when the icon is first needed,
    // after the window is up. Answers whether there is a tray.
    bool HasTray();
    void AfterHideOrRestore();

    QWidget* window_;
    QAction* restoreItem_;
    QAction* hideItem_;
    std::function<bool()> isRunningNormally_;
    QMenu* trayMenu_;
    bool trayChecked_ = false;
    QSystemTrayIcon* tray_ = nullptr;
};

/*
 * Hides the main window to a system-tray icon and restores it. It keeps the tray menu's hide and
 * restore items and the icon's visibility in step with the window. HasTray creates the icon on
 * first need and remembers the answer, including that there is no tray. Without a tray, hiding
 * minimises the window instead. Each hide or restore ends in AfterHideOrRestore, which enables the
 * fitting menu item and shows the icon only while the window is hidden.
 */
#include "gui/desktop/basic_window_states.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

BasicWindowStates::BasicWindowStates(QWidget* window, QMenu* trayMenu, QAction* restoreItem,
                                     QAction* hideItem, std::function<bool()> isRunningNormally)
    : QObject(window),
      window_(window),
      restoreItem_(restoreItem),
      hideItem_(hideItem),
      isRunningNormally_(std::move(isRunningNormally)),
      trayMenu_(trayMenu) {}

bool BasicWindowStates::HasTray() {
    // The first answer is kept. A tray that appears later is not picked up.
    if (trayChecked_) {
        return tray_ != nullptr;
    }
    trayChecked_ = true;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    tray_ = new QSystemTrayIcon(this);
    // With no window icon, a standard style icon is used so the tray entry is not blank.
    tray_->setIcon(window_->windowIcon().isNull()
                       ? QApplication::style()->standardIcon(QStyle::SP_MediaVolume)
                       : window_->windowIcon());
    tray_->setToolTip("Somnicue");
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Trigger is a single click; either kind of click toggles the window.
        if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) {
            IsWindowHidden() ? RestoreFromTray() : HideToTray();
        }
    });
    return true;
}

bool BasicWindowStates::IsWindowHidden() const {
    // A minimised window counts as hidden, which matches the fallback when there is no tray.
    return !window_->isVisible() || window_->isMinimized();
}

void BasicWindowStates::HideToTray() {
    if (IsWindowHidden()) {
        return;
    }
    if (HasTray()) {
        window_->hide();
    } else {
        window_->showMinimized();
    }
    AfterHideOrRestore();
}

void BasicWindowStates::RestoreFromTray() {
    if (!IsWindowHidden()) {
        return;
    }
    // showNormal undoes both a hide and a minimise. raise and activateWindow then bring the window
    // to the front.
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
    AfterHideOrRestore();
}

void BasicWindowStates::AfterHideOrRestore() {
    UpdateTrayMenuItems();
    UpdateTrayIconVisibility();
}

bool BasicWindowStates::IsTrayIconVisible() const {
    return tray_ != nullptr && tray_->isVisible();
}

void BasicWindowStates::UpdateTrayIconVisibility() {
    // When the program is not running normally, the icon's visibility is left untouched. Otherwise
    // this may be the call that first creates the icon.
    if (!isRunningNormally_() || !HasTray()) {
        return;
    }
    tray_->setVisible(IsWindowHidden());
}

void BasicWindowStates::RefreshTrayIcon() {
    if (IsTrayIconVisible()) {
        // Hiding and showing again registers the icon with the tray once more.
        tray_->hide();
        tray_->show();
    }
}

void BasicWindowStates::UpdateTrayMenuItems() {
    const bool hidden = IsWindowHidden();
    hideItem_->setEnabled(!hidden);
    restoreItem_->setEnabled(hidden);
}

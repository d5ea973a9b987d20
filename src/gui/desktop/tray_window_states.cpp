#include "gui/desktop/tray_window_states.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "core/config/settings.h"
#include "gui/desktop/alert_popup.h"
#include "gui/desktop/x11_desktop.h"

namespace {

constexpr int kModeAlways = 0;
constexpr int kModeWhenHidden = 1;
constexpr int kModeNever = 2;

// The program's icon of this name, from the PNGs the build draws from its SVG at the sizes title
// bars, panels and trays ask for (each one read and decoded here); null when none is there. An
// SVG would load Qt's SVG engine and its image plug-ins at every start.
// The tray icon's tool tip names the program: a panel holds the icons of many programs.
QString ToolTipFor(const QString& status) {
    return status.isEmpty() ? QStringLiteral("Somnicue") : "Somnicue: " + status;
}

QIcon ProgramIcon(const QString& folder, const char* name) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        const QString path = folder + QString("%1-%2.png").arg(name).arg(size);
        if (QFile::exists(path)) {
            icon.addFile(path, QSize(size, size));
        }
    }
    return icon;
}

}  // namespace

TrayWindowStates::TrayWindowStates(Context context, Settings& settings)
    : QObject(context.window),
      context_(std::move(context)),
      settings_(settings),
      docking_(context_.window, settings) {
    // The program's icon is set at the first turn of the event loop, once the window has been
    // shown (or when a box of the set-up runs its own loop): reading and decoding its seven PNGs
    // and handing them to the window system is a twentieth of the work before the window
    // appears, and the window manager shows an icon given later as well.
    QTimer::singleShot(0, this, &TrayWindowStates::SetProgramIcon);
    UpdateTrayMenuItems();
    // The window is also shown and minimised by others (start-up, the window manager): the
    // items are brought up to date whenever the menu opens.
    connect(context_.trayMenu, &QMenu::aboutToShow, this, &TrayWindowStates::UpdateTrayMenuItems);
    context_.window->installEventFilter(this);
}

void TrayWindowStates::SetProgramIcon() {
    const QIcon appIcon = ProgramIcon(context_.iconFolder, "somnicue");
    if (!appIcon.isNull()) {
        QApplication::setWindowIcon(appIcon);
        context_.window->setWindowIcon(appIcon);
    }
}

bool TrayWindowStates::eventFilter(QObject* watched, QEvent* event) {
    if (watched == context_.window && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (context_.window->isMinimized() && !(change->oldState() & Qt::WindowMinimized)) {
            // Hidden only once the window system has finished minimising it.
            QTimer::singleShot(0, this, &TrayWindowStates::MinimizedByWindowManager);
        } else if (!context_.window->isMinimized()) {
            UpdateTrayMenuItems();
            UpdateTrayIconVisibility();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TrayWindowStates::MinimizedByWindowManager() {
    if (!context_.window->isMinimized() || !context_.window->isVisible()) {
        return;  // restored meanwhile, or hidden already
    }
    if (TrayMode() == kModeNever) {
        // The taskbar button brings it back; only the tray items change.
        UpdateTrayMenuItems();
        UpdateTrayIconVisibility();
        return;
    }
    if (alert_ != nullptr) {
        alert_->CloseAlert();
    }
    context_.window->hide();
    AfterMinimize();
}

TrayWindowStates::~TrayWindowStates() {
    // The pop-up is a window of its own; it goes with the states.
    delete alert_;
}

bool TrayWindowStates::HasTray() {
    if (tray_ != nullptr) {
        return true;
    }
    // Asked when the icon is first needed (the answer takes a moment), and again while there is
    // none: a panel may start after the program.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!noTrayTold_ && context_.noTray) {
            noTrayTold_ = true;
            context_.noTray(
                "No system tray on this desktop: the window minimises to the taskbar instead.");
        }
        return false;
    }
    tray_ = new QSystemTrayIcon(IconFor(iconState_), this);
    tray_->setToolTip(ToolTipFor(status_));
    tray_->setContextMenu(context_.trayMenu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (context_.activated) {
            context_.activated();
        }
        if (r == QSystemTrayIcon::DoubleClick) {
            ToggleTrayVisibility();
        } else if (r == QSystemTrayIcon::Trigger && IsWindowHidden()) {
            // Trays that report a single click only (StatusNotifier panels) would otherwise
            // never give the window back. A click never hides it: a double-click begins with one.
            RestoreFromTray();
            restoredByClick_.start();
        }
    });
    return true;
}

bool TrayWindowStates::HidesToTray() {
    return TrayMode() != kModeNever;
}

int TrayWindowStates::TrayMode() {
    const int mode = static_cast<int>(settings_.Int(kTrayIconMode));
    if (mode == kModeNever || !HasTray()) {
        return kModeNever;
    }
    return mode == kModeAlways ? kModeAlways : kModeWhenHidden;
}

QIcon TrayWindowStates::IconFor(TrayIconState state) const {
    static constexpr const char* kNames[] = {"somnicue-disengaged", "somnicue-engaged",
                                             "somnicue-playing"};
    QIcon icon = ProgramIcon(context_.iconFolder, kNames[static_cast<int>(state)]);
    if (!icon.pixmap(16, 16).isNull()) {
        return icon;
    }
    // Without the program's icons a stock icon still shows.
    return QApplication::style()->standardIcon(QStyle::SP_MediaVolume);
}

bool TrayWindowStates::IsWindowHidden() const {
    return !context_.window->isVisible() || context_.window->isMinimized();
}

void TrayWindowStates::HideToTray() {
    if (IsWindowHidden()) {
        return;
    }
    if (alert_ != nullptr) {
        alert_->CloseAlert();
    }
    if (TrayMode() == kModeNever) {
        // No tray icon to bring it back: the taskbar button does.
        context_.window->showMinimized();
    } else {
        // Memory modes 0 and 2 differ only on the original platform, where a minimised
        // application gave its memory back; here a hidden window keeps its memory unless
        // mode 1 trims it.
        context_.window->hide();
    }
    AfterMinimize();
}

void TrayWindowStates::AfterMinimize() {
    UpdateTrayMenuItems();
    UpdateTrayIconVisibility();
    ShowFirstMinimizeBalloon();
    if (alert_ != nullptr) {
        alert_->Clear();
        alert_->CloseAlert();
    }
    TrimMemoryIfIdle();
}

void TrayWindowStates::RestoreFromTray() {
    if (!IsWindowHidden()) {
        return;
    }
    QWidget* window = context_.window;
    if (taskbarHidden_) {
        // Set before mapping: the window manager reads it when the window appears.
        SetSkipTaskbarState(window, true);
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    UpdateTrayMenuItems();
    UpdateTrayIconVisibility();
    if (alert_ != nullptr && alert_->MessageCount() == 0) {
        alert_->Clear();
        alert_->CloseAlert();
    }
}

void TrayWindowStates::ToggleTrayVisibility() {
    if (IsWindowHidden()) {
        RestoreFromTray();
    } else if (!restoredByClick_.isValid() ||
               restoredByClick_.elapsed() > QApplication::doubleClickInterval()) {
        // (The click that began this double-click restored the window already.)
        HideToTray();
    }
}

bool TrayWindowStates::IsTrayIconVisible() const {
    return tray_ != nullptr && tray_->isVisible();
}

void TrayWindowStates::UpdateTrayIconVisibility() {
    if (!context_.isRunningNormally()) {
        return;
    }
    const int mode = TrayMode();
    if (tray_ != nullptr) {
        tray_->setVisible(mode == kModeAlways || (mode == kModeWhenHidden && IsWindowHidden()));
    }
}

void TrayWindowStates::RefreshTrayIcon() {
    if (IsTrayIconVisible()) {
        tray_->hide();
        tray_->show();
    }
}

void TrayWindowStates::UpdateTrayMenuItems() {
    const bool hidden = IsWindowHidden();
    context_.hideItem->setEnabled(!hidden);
    context_.restoreItem->setEnabled(hidden);
}

void TrayWindowStates::ShowTrayBalloon(const QString& title, const QString& text, int seconds) {
    if (!IsTrayIconVisible()) {
        return;
    }
    tray_->showMessage(title, text, QSystemTrayIcon::Information, seconds * 1000);
    emit BalloonShown(title, text);
}

void TrayWindowStates::ShowFirstMinimizeBalloon() {
    if (settings_.Bool(kFirstMinimize)) {
        return;
    }
    // Marked before showing: a balloon asked for while the icon is hidden is never seen, and is
    // still never asked for again.
    settings_.SetBool(kFirstMinimize, true);
    ShowTrayBalloon("Somnicue",
                    "Hello, it's me, Somnicue.\n I'm minimized down here in the system tray.\n "
                    "Double-click my icon to restore me or right-click icon for menu.",
                    500);
}

void TrayWindowStates::SetTrayStatus(const QString& text) {
    status_ = text;
    const TrayIconState state = context_.iconState ? context_.iconState() : iconState_;
    if (tray_ == nullptr) {
        iconState_ = state;
        return;
    }
    tray_->setToolTip(ToolTipFor(text));
    if (state != iconState_) {
        iconState_ = state;
        tray_->setIcon(IconFor(state));
    }
}

void TrayWindowStates::ToggleDocking() {
    docking_.Toggle();
    AfterPlacementChange();
}

void TrayWindowStates::SetPlacement(int place) {
    docking_.SetPlacement(place);
    AfterPlacementChange();
}

void TrayWindowStates::AfterPlacementChange() {
    if (context_.placementChanged) {
        context_.placementChanged(docking_.Placement());
    }
    ReAssertOnTop(true);
}

AlertPopup& TrayWindowStates::Alerts() {
    if (alert_ == nullptr) {
        alert_ = new AlertPopup;
    }
    return *alert_;
}

void TrayWindowStates::ShowTestAlert() {
    ++alertCounter_;
    const int autoHideMs =
        settings_.Bool(kAutoHideAlerts)
            ? qBound(1, static_cast<int>(settings_.Int(kAutoHideAlertSeconds)), 86400) * 1000
            : 0;
    Alerts().ShowAlert(
        QString("Alert number #%1<br/><a href=\"beep\">configure</a>").arg(alertCounter_),
        alertCounter_, AlertPopup::Kind::Default, autoHideMs);
}

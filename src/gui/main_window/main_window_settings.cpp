// The main window's side of saving, loading and applying the settings.
#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <algorithm>

#include "core/engine/night_engine.h"
#include "gui/desktop/screen_fit.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/main_window/main_window.h"
#include "gui/options/options_controller.h"

void MainWindow::OptionsandPreferencesItemClick() {
    // Nothing when the dialog shows already; otherwise save, rescan the sounds, show it.
    EnsureOptionsWindow();
    optionsController_->Open();
    // The dialog must not open under a main window that keeps on top.
    windowStates_->ReAssertOnTop(false);
}

// Records where the window is: docked to an edge or floating (kPlace).
void MainWindow::RecordWindowPlace(Settings& settings) {
    settings.SetInt(kPlace, windowStates_->Placement());
    // Only a floating window's rectangle is kept (never a dock's; while docked, the one it
    // floated in), so the next start opens where this one ended and undocking returns there.
    const bool docked = windowStates_->Placement() != kPlaceFloating;
    if (docked ? !windowStates_->DockedFloatingRect().isValid()
               : isMinimized() || !testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const QRect r = docked                       ? windowStates_->DockedFloatingRect()
                    : normalGeometry().isValid() ? normalGeometry()
                                                 : geometry();
    settings.SetInt(kFloatLeft, r.left());
    settings.SetInt(kFloatTop, r.top());
    settings.SetInt(kFloatWidth, r.width());
    settings.SetInt(kFloatHeight, r.height());
}

bool MainWindow::IsWindowHidden() const {
    return windowStates_->IsWindowHidden();
}

void MainWindow::RestoreWindowPlace(const Settings& settings) {
    const long long width = settings.Int(kFloatWidth);
    const long long height = settings.Int(kFloatHeight);
    const long long left = settings.Int(kFloatLeft);
    const long long top = settings.Int(kFloatTop);
    // A first start has no rectangle yet: the window keeps the size it was made with.
    const bool sizeFits = width > 0 && height > 0 && width <= 100000 && height <= 100000;
    const bool placeFits = left >= -100000 && left <= 100000 && top >= -100000 && top <= 100000;
    const bool floating = windowStates_->Placement() == kPlaceFloating;
    const QRect before = geometry();
    if (sizeFits && placeFits) {
        const QRect rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                         static_cast<int>(height));
        // A docked window keeps its dock; the rectangle is where an undock puts it.
        windowStates_->SetFloatingRect(rect);
    }
    // Fitted to the screen it opens on, title bar included, whatever platform stored the place
    // (Wayland stores 0, 0 for every window). A window on the screen that keeps its place stays
    // where the user put it.
    if (floating && (!isVisible() || geometry() != before)) {
        FitToScreen(this);
    }
    windowStates_->SetPlacement(static_cast<int>(settings.Int(kPlace)));
}

void MainWindow::FollowSettings(long long placement) {
    const Settings& settings = engine_.CurrentSettings();
    menuBar()->setVisible(placement == kPlaceFloating);
    SetIntroPanelVisible(!settings.Bool(kHideIntroPanel));
    const bool dockingAllowed = settings.Bool(kAllowDocking);
    if (!dockingAllowed && windowStates_->Placement() != kPlaceFloating) {
        windowStates_->ToggleDocking();
    }
    controls_.Action(Command::ToggleDocking)->setVisible(dockingAllowed);
    windowStates_->ApplyTaskbarRule();
    windowStates_->UpdateTrayIconVisibility();
    windowStates_->ReAssertOnTop(true);
}

void MainWindow::SetIntroPanelVisible(bool visible) {
    if (visible) {
        AddIntroText(controls_)->setVisible(true);
    } else if (controls_.introText != nullptr) {
        controls_.introText->setVisible(false);
    }
    KeepMinimumSizeForControls();
}

void MainWindow::KeepMinimumSizeForControls() {
    // At least 240 by 160, and never so small that the intro panel, the Reset/Engage row and the
    // history would have to overlap.
    centralWidget()->layout()->activate();
    layout()->activate();
    setMinimumSize(kMinimumWidth, std::max(kMinimumHeight, layout()->minimumSize().height()));
}

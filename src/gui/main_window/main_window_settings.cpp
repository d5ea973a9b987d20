// The main window's side of saving, loading and applying the settings.
#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>

#include "gui/desktop/tray_window_states.h"
#include "gui/main_window/main_window.h"
#include "gui/options/options_controller.h"
#include "gui/options/options_form.h"

namespace {

// How far the window may lie outside the desktop before loading the settings pulls it back.
constexpr int kLooseFitMargin = 20;

// One axis of the loose fit: shrink when larger than the desktop by more than the margin, then
// move back inside when an edge sticks out by more than the margin.
void FitAxisLoosely(int& start, int& length, int deskStart, int deskLength) {
    if (length > deskLength + kLooseFitMargin) {
        length = deskLength;
    }
    if (start + length > deskStart + deskLength + kLooseFitMargin) {
        start = deskStart + deskLength - length;
    }
    if (start < deskStart - kLooseFitMargin) {
        start = deskStart;
    }
}

}  // namespace

void TMainForm::OptionsandPreferencesItemClick() {
    // Nothing when the dialog shows already; otherwise save, rescan the sounds, show it.
    OptionsForm();
    optionsController_->Open();
    // The dialog must not open under a main window that keeps on top.
    windowStates_->ReAssertOnTop(false);
}

// The floating window's rectangle (never a dock's) is kept, so the next start opens where this
// one ended and undocking returns there.
void TMainForm::RecordFloatRect(Settings& settings) {
    if (loadingSettings_ || isMinimized() || !testAttribute(Qt::WA_WState_Created) ||
        CurrentPlacement() != kPlaceFloating) {
        return;
    }
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    settings.SetInt("FloatLeft", r.left());
    settings.SetInt("FloatTop", r.top());
    settings.SetInt("FloatWidth", r.width());
    settings.SetInt("FloatHeight", r.height());
}

void TMainForm::StoreWindowValues(Settings& settings) {
    settings.SetInt("Place", CurrentPlacement());
}

bool TMainForm::IsWindowHidden() const {
    return windowStates_->IsWindowHidden();
}

long long TMainForm::CurrentPlacement() const {
    return windowStates_->Placement();
}

void TMainForm::SetPlacement(long long place) {
    windowStates_->SetPlacement(static_cast<int>(place));
}

void TMainForm::RestoreWindowValues(const Settings& settings) {
    const long long width = settings.Int("FloatWidth");
    const long long height = settings.Int("FloatHeight");
    // A first start has no rectangle yet: the window keeps the size it was made with.
    if (width <= 0 || height <= 0 || width > 100000 || height > 100000) {
        return;
    }
    const long long left = settings.Int("FloatLeft");
    const long long top = settings.Int("FloatTop");
    if (left < -100000 || left > 100000 || top < -100000 || top > 100000) {
        return;
    }
    setGeometry(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                static_cast<int>(height));
}

void TMainForm::FitFormToDesktopLoosely() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect desk = screen->virtualGeometry();
    QRect r = geometry();
    int x = r.x();
    int y = r.y();
    int w = r.width();
    int h = r.height();
    FitAxisLoosely(x, w, desk.x(), desk.width());
    FitAxisLoosely(y, h, desk.y(), desk.height());
    if (QRect(x, y, w, h) != r) {
        setGeometry(x, y, w, h);
    }
}

void TMainForm::ShowHideFromTaskbarBox(bool visible) {
    // A dialog not made yet applies the rule itself when it is made (its binding shows the tray
    // mode, which sets the box's visibility).
    if (!optionsForm_) {
        return;
    }
    if (QWidget* box = optionsForm_->Control("CheckBoxHideFromTaskbar")) {
        box->setVisible(visible);
    }
}

void TMainForm::UpdateMenuForPlacement(long long placement) {
    menuBar()->setVisible(placement == kPlaceFloating);
}

void TMainForm::SetIntroPanelVisible(bool visible) {
    if (visible) {
        AddMemoMainInfo(controls_)->setVisible(true);
    } else if (controls_.memoMainInfo != nullptr) {
        controls_.memoMainInfo->setVisible(false);
    }
}

void TMainForm::SetDockingAllowed(bool allowed) {
    if (!allowed && CurrentPlacement() != kPlaceFloating) {
        windowStates_->ToggleDocking();
    }
    controls_.mainMenuItemToggleDocking->setVisible(allowed);
    controls_.menuItemToggleDocking->setVisible(allowed);
}

void TMainForm::UpdateTrayIconVisibility() {
    windowStates_->UpdateTrayIconVisibility();
}

void TMainForm::ReAssertOnTop(bool force) {
    windowStates_->ReAssertOnTop(force);
}

void TMainForm::ApplyTaskbarRule(bool) {
    windowStates_->ApplyTaskbarRule();
}

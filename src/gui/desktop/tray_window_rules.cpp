// The window states' rules for the desktop around the window: the taskbar button, memory while
// hidden, and the keep-on-top band with its full-screen exception.
#include <malloc.h>

#include <system_error>
#include <thread>

#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "core/config/settings.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/desktop/working_set.h"
#include "gui/desktop/x11_desktop.h"

namespace {

constexpr int kModeNever = 2;
constexpr int kMemoryMinimal = 1;

}  // namespace

void TrayWindowStates::ApplyTaskbarRule() {
    const bool hide = settings_.Bool(kHideFromTaskbar) && TrayMode() != kModeNever;
    if (hide == taskbarHidden_) {
        return;
    }
    taskbarHidden_ = hide;
    QWidget* window = context_.window;
    if (IsX11Desktop()) {
        // The taskbar follows the window's state at once; the window stays where it is.
        SetSkipTaskbarState(window, hide);
        return;
    }
    // Elsewhere a tool window has no taskbar button; changing the kind of window re-creates it,
    // so a shown window is shown again.
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::Tool, hide);
    if (shown) {
        window->show();
    }
}

void TrayWindowStates::TrimMemoryIfIdle() {
    if (settings_.Int(kInactiveMemoryUse) != kMemoryMinimal || !IsWindowHidden() ||
        context_.isOptionsDialogVisible()) {
        return;
    }
    // Qt keeps drawn pixmaps for the window's next paint; it draws them again when shown.
    QPixmapCache::clear();
    // glibc keeps freed memory for later; this gives what it can back to the system. The walk of
    // the mappings runs on a thread of its own. Code and read-only data that only this program
    // maps go back to the system; what other programs share with it leaves its resident set.
    malloc_trim(0);
    try {
        std::thread([] {
            GiveBackFilePages();
            DropLoadedCodePages();
        }).detach();
    } catch (const std::system_error&) {
        // No thread now: the pages stay until the next hide.
    }
    emit MemoryTrimmed();
}

bool TrayWindowStates::IsOnTop() const {
    return context_.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TrayWindowStates::ReAssertOnTop(bool force) {
    if (context_.isExiting() || !context_.window->isVisible()) {
        return;
    }
    // The options dialog must never sit under the main window.
    if (context_.isOptionsDialogVisible()) {
        SetWindowTopmost(false);
        return;
    }
    // A dock that keeps its space stays in its place; one that gives way is kept on top.
    const bool wanted =
        settings_.Bool(kKeepOnTop) &&
        (settings_.Bool(kOnTopEvenDocked) ||
         (!IsForegroundFullScreen() && (docking_.IsFloating() || settings_.Int(kDockMode) == 0)));
    if (wanted) {
        if (!IsOnTop()) {
            SetWindowTopmost(true);
        }
    } else if (IsOnTop() || force) {
        SetWindowTopmost(false);
    }
}

void TrayWindowStates::SetWindowTopmost(bool on) {
    QWidget* window = context_.window;
    if (window->windowHandle() == nullptr) {
        return;
    }
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Changed on the live window: setWindowFlags would hide and re-create it.
    window->overrideWindowFlags(flags);
    window->windowHandle()->setFlags(flags);
}

bool TrayWindowStates::IsForegroundFullScreen() const {
    const ForegroundWindow front = ActiveForeignWindow(context_.window);
    if (!front.valid) {
        return false;
    }
    if (front.fullScreenState) {
        return true;
    }
    const QScreen* screen = QGuiApplication::screenAt(front.rect.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return false;
    }
    // X11 reports device pixels; Qt's screen sizes are scaled.
    const QSize monitor = screen->geometry().size() * screen->devicePixelRatio();
    return CoversMonitor(front.rect, QRect(QPoint(0, 0), monitor));
}

#pragma once

#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QWidget>

#include "gui/desktop/tray_window_states.h"

// A window with its tray menu and the window states over settings the test sets directly.
class WindowStatesFixture {
public:
    WindowStatesFixture() {
        window.resize(300, 200);
        window.setWindowTitle("Somnicue test window");
    }

    TrayWindowStates& Make() {
        TrayWindowStates::Context context;
        context.window = &window;
        context.trayMenu = &menu;
        context.restoreItem = restore;
        context.hideItem = hide;
        context.isRunningNormally = [] { return true; };
        context.isExiting = [] { return false; };
        context.isOptionsDialogVisible = [this] { return optionsVisible; };
        context.iconState = [this] { return iconState; };
        context.iconFolder = SOMNICUE_SOURCE_DIR "/data/icons/";
        context.placementChanged = [this](int place) { placements.push_back(place); };
        WindowStateSettings s;
        s.trayMode = [this] { return trayMode; };
        s.hideFromTaskbar = [this] { return hideFromTaskbar; };
        s.memoryMode = [this] { return memoryMode; };
        s.keepOnTop = [this] { return keepOnTop; };
        s.onTopEvenDocked = [this] { return onTopEvenDocked; };
        s.firstMinimizeShown = [this] { return firstMinimizeShown; };
        s.markFirstMinimizeShown = [this] { firstMinimizeShown = true; };
        s.autoHideAlerts = [this] { return autoHideAlerts; };
        s.autoHideAlertSeconds = [] { return 1; };
        s.dockingAllowed = [this] { return dockingAllowed; };
        s.dockMode = [this] { return dockMode; };
        s.fullSizeDock = [this] { return fullSizeDock; };
        s.lastPlace = [this] { return lastPlace; };
        s.setLastPlace = [this](int place) { lastPlace = place; };
        s.dockWidth = [] { return 120; };
        s.dockHeight = [] { return 90; };
        states = std::make_unique<TrayWindowStates>(context, s);
        QObject::connect(
            states.get(), &TrayWindowStates::BalloonShown,
            [this](const QString& title, const QString& text) { balloons << title + ": " + text; });
        return *states;
    }

    QWidget window;
    QMenu menu;
    QAction* restore = menu.addAction("Restore form");
    QAction* hide = menu.addAction("Hide form");
    int trayMode = 1;
    int memoryMode = 0;
    bool hideFromTaskbar = false;
    bool keepOnTop = false;
    bool onTopEvenDocked = false;
    bool optionsVisible = false;
    bool firstMinimizeShown = false;
    bool autoHideAlerts = false;
    TrayIconState iconState = TrayIconState::Disengaged;
    bool dockingAllowed = true;
    int dockMode = 1;
    bool fullSizeDock = true;
    int lastPlace = 2;
    std::vector<int> placements;
    QStringList balloons;
    std::unique_ptr<TrayWindowStates> states;
};

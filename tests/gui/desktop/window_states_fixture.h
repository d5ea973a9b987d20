/*
 * Builds a test window, its tray menu with restore and hide actions, and a TrayWindowStates over a
 * settings object the fixture owns, and records everything the states report through their
 * callbacks into plain fields that tests read and clear. The constructor sets the settings, and
 * tests may change them further, before Make is called. Each call to Make replaces the previous
 * states object.
 */
#pragma once

#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QWidget>

#include "core/config/settings.h"
#include "gui/desktop/tray_window_states.h"
#include "support/source_paths.h"

// A window with its tray menu and the window states over a settings object of the test's own.
class WindowStatesFixture {
public:
    WindowStatesFixture() {
        window.resize(300, 200);
        window.setWindowTitle("Somnicue test window");
        settings.SetInt(kAutoHideAlertSeconds, 1);
        settings.SetBool(kAllowDocking, true);
        settings.SetInt(kDockWidth, 120);
        settings.SetInt(kDockHeight, 90);
    }

    // Each call builds a fresh TrayWindowStates and assigns it to states, which destroys the
    // previous one, so a reference returned by an earlier call must not be used after this.
    TrayWindowStates& Make() {
        TrayWindowStates::Context context;
        context.window = &window;
        context.trayMenu = &menu;
        context.restoreItem = restore;
        context.hideItem = hide;
        // The program always counts as running normally and never as exiting.
        context.isRunningNormally = [] { return true; };
        context.isExiting = [] { return false; };
        context.isOptionsDialogVisible = [this] { return optionsVisible; };
        context.iconState = [this] { return iconState; };
        context.iconFolder = QString::fromStdString(ProgramFolder() + "/icons/");
        context.placementChanged = [this](int place) { placements.push_back(place); };
        context.noTray = [this](const QString& text) { noTrayNotes << text; };
        context.activated = [this] { ++activations; };
        states = std::make_unique<TrayWindowStates>(context, settings);
        // Each balloon is recorded as "title: text"; the connection ends when states is destroyed.
        QObject::connect(
            states.get(), &TrayWindowStates::BalloonShown,
            [this](const QString& title, const QString& text) { balloons << title + ": " + text; });
        return *states;
    }

    QWidget window;
    QMenu menu;
    // Declared after menu, so the menu exists when these initialisers run.
    QAction* restore = menu.addAction("Restore form");
    QAction* hide = menu.addAction("Hide form");
    // The program's defaults, but docking allowed, alerts hidden after 1 s and a dock of 120 by 90.
    Settings settings;
    bool optionsVisible = false;
    TrayIconState iconState = TrayIconState::Disengaged;
    std::vector<int> placements;
    QStringList balloons;
    QStringList noTrayNotes;
    int activations = 0;  // of the tray icon
    // Declared last, so it is destroyed first, before the window, menu and fields that its
    // callbacks capture through this.
    std::unique_ptr<TrayWindowStates> states;
};

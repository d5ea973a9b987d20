#pragma once

#include <memory>

#include "gui/main_window/main_window.h"

class NightEngine;

// The composition root of the window side: the main window and the desktop parts around it,
// built here and nowhere else, in this order.
//
//  1. The main window, over the night and what needs nothing of the window (the update check,
//     the journal's store): it builds its widgets, menus, tray menu and timers.
//  2. The tray and window states: they watch the window's own state changes, own its tray icon
//     and show its tray menu, so they come after the window's widgets.
//  3. One running copy per user: it restores and hides the window through the window states,
//     and acts on a later copy's arguments through the window's 30 ms timer.
//  4. The help links, whose About box the window owns and whose sentences go to its status line.
//  5. The journal's windows (only with a journal), children of the window.
//  6. The window takes these parts; from then on it may be set up.
//
// Each part reaches the night through the engine, and the window only through what the window
// offers every part (its widgets, its status line, whether its options dialog shows), wired here
// once both exist. The window never builds a part, so what it is given is all it works with.
// The parts are children of the window (or owned by it) and go with it.
std::unique_ptr<MainWindow> MakeMainWindow(NightEngine& engine,
                                           const MainWindowEnvironment& environment = {});

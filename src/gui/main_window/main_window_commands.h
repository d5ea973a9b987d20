#pragma once

#include <array>
#include <cstddef>
#include <span>

class MainWindow;
class QAction;
class QMainWindow;
class QMenu;

// Every command of the main menu, the tray menu and the event history's menu. Each has one row in
// the window's command table (main_window_commands.cpp) and one QAction, shared by every menu it
// appears in.
enum class Command {
    LoadSettingsFrom,
    SaveSettingsAs,
    Exit,
    EditOptions,
    SimulateEpisode,
    StopSounds,
    ImAwake,
    ClearHistory,
    ToggleDocking,
    OpenVolumeMixer,
    FindMyVolume,
    PreSleepTraining,
    RecordMessage,
    MorningReport,
    Progress,
    ExportJournal,
    LearnMore,
    HelpContents,
    TestAlert,
    CheckForUpdates,
    VisitHomepage,
    VisitForum,
    About,
    Engage,
    RestoreWindow,
    HideWindow,
    ResetTimerAndEngage,
    TrayTestAlert,
    ClearHistoryFromHistory,
    Count
};
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::Count);

// The menu of the menu bar (or the event history's own menu) a command sits in.
enum class CommandMenu { None, File, Edit, Tools, Journal, Help, History };

// One command: what its menus show and what it does.
struct CommandRow {
    Command id;
    const char* objectName;
    const char* caption;  // with its access letter
    CommandMenu menu;
    // Its place in the tray menu, smallest first (numbers leave room between them); 0: not there.
    int trayPlace = 0;
    // A window shortcut ("Ctrl+I"): it acts only while the window has the focus.
    const char* shortcut = nullptr;
    const char* toolTip = nullptr;
    bool hidden = false;
    bool checkable = false;
    void (*run)(MainWindow& window) = nullptr;
};

// One action per command.
struct CommandActions {
    std::array<QAction*, kCommandCount> actions{};

    QAction* Action(Command id) const { return actions[static_cast<std::size_t>(id)]; }
};

// Makes the menu bar's menus and one action per row, children of the window, and puts each action
// into the menu of its row and into the tray menu, there in the order of the rows' tray places.
// The actions do nothing until connected.
CommandActions BuildCommandMenus(QMainWindow* window, QMenu* historyMenu, QMenu* trayMenu,
                                 std::span<const CommandRow> rows);

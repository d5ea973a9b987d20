/*
 * A single table of command rows drives the window's menus and what each command does.
 * BuildCommandMenus walks the rows once. It adds the menu bar's menus, makes one QAction per row,
 * puts each action into its row's menu, and also puts it into the tray menu in order of tray
 * place. MainWindow::ConnectCommands later connects each action's triggered signal to its row's
 * run function. It looks each action up through controls_, so the actions must already be built
 * when it runs. Every run is a captureless function taking the window, so rows hold no state of
 * their own.
 */
#include "gui/main_window/main_window_commands.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "core/engine/night_engine.h"
#include "core/update/update_switches.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/journal/journal_windows.h"
#include "gui/main_window/line_list_view.h"
#include "gui/main_window/main_window.h"

namespace {

// One menu of the menu bar: the CommandMenu value that rows name, plus the object name and caption
// the QMenu gets.
struct MenuRow {
    CommandMenu menu;
    const char* objectName;
    const char* caption;
};

// The menu bar, in its order.
constexpr MenuRow kMenuBar[] = {
    {CommandMenu::File, "FileMenu", "&File"},    {CommandMenu::Edit, "EditMenu", "&Edit"},
    {CommandMenu::Tools, "ToolsMenu", "&Tools"}, {CommandMenu::Journal, "JournalMenu", "&Journal"},
    {CommandMenu::Help, "HelpMenu", "&Help"},
};

}  // namespace

// Every command of the window, once. The menu bar's menus list their commands in this order; the
// tray menu in the order of the tray places. Captions are the program's texts, with an access
// letter that is unique within each menu.
std::span<const CommandRow> MainWindow::CommandTable() {
    using M = CommandMenu;
    // The table is built on the first call and lives for the program, so the returned span stays
    // valid. Designated initializers must follow CommandRow's member order (id, objectName,
    // caption, menu, trayPlace, shortcut, toolTip, hidden, checkable, run), so a field written out
    // of that order does not compile. A row's position sets its place inside its menu.
    static const CommandRow rows[] = {
        // File. The two settings files' items are reached only from code.
        {.id = Command::LoadSettingsFrom,
         .objectName = "MenuItemLoadSettingsFrom",
         .caption = "&Load previously-saved settings from..",
         .menu = M::File,
         .hidden = true,
         // The file dialogs belong to the options dialog, which must exist for them.
         .run =
             [](MainWindow& w) {
                 w.EnsureOptionsWindow();
                 w.engine_.SettingsFile().LoadSettingsFrom();
             }},
        {.id = Command::SaveSettingsAs,
         .objectName = "MenuItemSaveSettingsAs",
         .caption = "&Save current settings as..",
         .menu = M::File,
         .hidden = true,
         .run =
             [](MainWindow& w) {
                 w.EnsureOptionsWindow();
                 w.engine_.SettingsFile().SaveSettingsAs();
             }},
        {.id = Command::Exit,
         .objectName = "ExitItem",
         .caption = "E&xit",
         .menu = M::File,
         .trayPlace = 120,
         .run = [](MainWindow& w) { w.Exit(); }},
        // Edit.
        {.id = Command::EditOptions,
         .objectName = "MainMenuEditOptions",
         .caption = "Edit &Options",
         .menu = M::Edit,
         .trayPlace = 60,
         .run = [](MainWindow& w) { w.OptionsandPreferencesItemClick(); }},
        {.id = Command::SimulateEpisode,
         .objectName = "SimulateEpisodeMenuItem",
         .caption = "&Simulate/test episode",
         .menu = M::Edit,
         .trayPlace = 70,
         .run = [](MainWindow& w) { w.engine_.SimulateEpisode(); }},
        {.id = Command::StopSounds,
         .objectName = "StopSoundsMenuItem",
         .caption = "Sto&p episode and sounds",
         .menu = M::Edit,
         .run = [](MainWindow& w) { w.engine_.StopSounds(); }},
        {.id = Command::ImAwake,
         .objectName = "ImAwakeMenuItem",
         .caption = "&I'm awake",
         .menu = M::Edit,
         .trayPlace = 80,
         .shortcut = "Ctrl+I",
         .toolTip = "Stop the sounds and disengage for the rest of the night",
         .run = [](MainWindow& w) { w.engine_.ImAwake(); }},
        {.id = Command::ClearHistory,
         .objectName = "ClearEventHistoryLogMenuItem",
         .caption = "&Clear event history log",
         .menu = M::Edit,
         .run = [](MainWindow& w) { w.controls_.eventHistory->Clear(); }},
        // Shown only while docking is allowed.
        {.id = Command::ToggleDocking,
         .objectName = "MainMenuItemToggleDocking",
         .caption = "&Toggle docking",
         .menu = M::Edit,
         .trayPlace = 40,
         .hidden = true,
         .run = [](MainWindow& w) { w.windowStates_->ToggleDocking(); }},
        // Tools.
        {.id = Command::OpenVolumeMixer,
         .objectName = "OpenVolumeMixerMenuItem",
         .caption = "&Open volume mixer..",
         .menu = M::Tools,
         .run = [](MainWindow& w) { w.OpenVolumeMixerMenuItemClick(); }},
        {.id = Command::FindMyVolume,
         .objectName = "FindMyVolumeMenuItem",
         .caption = "&Find my volume..",
         .menu = M::Tools,
         .run = [](MainWindow& w) { w.FindMyVolume(); }},
        {.id = Command::PreSleepTraining,
         .objectName = "PreSleepTrainingMenuItem",
         .caption = "&Pre-sleep training...",
         .menu = M::Tools,
         .toolTip =
             "Before sleep: hear tonight's cue and practise the reality check it should bring",
         .run = [](MainWindow& w) { w.PreSleepTraining(); }},
        {.id = Command::RecordMessage,
         .objectName = "RecordMessageMenuItem",
         .caption = "&Record my own message...",
         .menu = M::Tools,
         .toolTip = "Record the night's message in your own voice",
         .run = [](MainWindow& w) { w.RecordMessage(); }},
        // Journal: disabled without a journal.
        {.id = Command::MorningReport,
         .objectName = "MorningReportMenuItem",
         .caption = "&Morning report...",
         .menu = M::Journal,
         .run =
             [](MainWindow& w) {
                 // journalWindows_ is null when MakeMainWindow was given no journal, so these
                 // items then do nothing when triggered.
                 if (w.journalWindows_ != nullptr) {
                     w.journalWindows_->ShowMorningReport();
                 }
             }},
        {.id = Command::Progress,
         .objectName = "ProgressMenuItem",
         .caption = "&Progress...",
         .menu = M::Journal,
         .run =
             [](MainWindow& w) {
                 if (w.journalWindows_ != nullptr) {
                     w.journalWindows_->ShowProgress();
                 }
             }},
        {.id = Command::ExportJournal,
         .objectName = "ExportJournalMenuItem",
         .caption = "&Export journal as CSV...",
         .menu = M::Journal,
         .run =
             [](MainWindow& w) {
                 if (w.journalWindows_ != nullptr) {
                     w.journalWindows_->ExportCsv();
                 }
             }},
        // Help.
        {.id = Command::LearnMore,
         .objectName = "LearmMoreMenuItem",
         .caption = "&Learn more about Lucid Dreaming..",
         .menu = M::Help,
         .run = [](MainWindow& w) { w.help_.LearnMoreAboutLucidDreaming(); }},
        {.id = Command::HelpContents,
         .objectName = "HelpContentsItem",
         .caption = "&Help contents",
         .menu = M::Help,
         .run = [](MainWindow& w) { w.help_.ShowHelpContents(); }},
        {.id = Command::TestAlert,
         .objectName = "ItemTestAlertBox",
         .caption = "&Test alert box",
         .menu = M::Help,
         .hidden = true,
         .run = [](MainWindow& w) { w.windowStates_->ShowTestAlert(); }},
        {.id = Command::CheckForUpdates,
         .objectName = "UpdateCheckItem",
         .caption = "&Check for updates",
         .menu = M::Help,
         .trayPlace = 90,
         .run = [](MainWindow& w) { w.updates_.CheckForUpdates(kMenuUpdateSwitches); }},
        {.id = Command::VisitHomepage,
         .objectName = "VisitHomepageItem",
         .caption = "Visit program Home&page",
         .menu = M::Help,
         .run = [](MainWindow& w) { w.help_.VisitHomepage(); }},
        {.id = Command::VisitForum,
         .objectName = "VisitForumItem",
         .caption = "Visit program &Forum",
         .menu = M::Help,
         .run = [](MainWindow& w) { w.help_.VisitForum(); }},
        {.id = Command::About,
         .objectName = "AboutItem",
         .caption = "&About",
         .menu = M::Help,
         .trayPlace = 110,
         .run = [](MainWindow& w) { w.help_.ShowAbout(); }},
        // The tray's own.
        {.id = Command::Engage,
         .objectName = "EngageTimerMenuItem",
         .caption = "&Enaged",
         .menu = M::None,
         .trayPlace = 10,
         .checkable = true,
         .run =
             [](MainWindow& w) {
                 // Qt toggles a checkable action before it emits triggered, so isChecked already
                 // reports the state the user just chose.
                 w.EngageClick(w.controls_.Action(Command::Engage)->isChecked());
             }},
        {.id = Command::RestoreWindow,
         .objectName = "MenuItem_TrayRestore",
         .caption = "Restore &form",
         .menu = M::None,
         .trayPlace = 20,
         .run = [](MainWindow& w) { w.windowStates_->RestoreFromTray(); }},
        {.id = Command::HideWindow,
         .objectName = "MenuItem_TrayHide",
         .caption = "&Hide form",
         .menu = M::None,
         .trayPlace = 30,
         .run = [](MainWindow& w) { w.windowStates_->HideToTray(); }},
        {.id = Command::ResetTimerAndEngage,
         .objectName = "ResetTimerTrayMenuItem",
         .caption = "&Reset timer (and engage)",
         .menu = M::None,
         .trayPlace = 50,
         .run = [](MainWindow& w) { w.engine_.Scheduler().ResetTimer(true); }},
        {.id = Command::TrayTestAlert,
         .objectName = "ItemTestAlertBox2",
         .caption = "Test A&lert",
         .menu = M::None,
         .trayPlace = 100,
         .hidden = true,
         .run = [](MainWindow& w) { w.windowStates_->ShowTestAlert(); }},
        // The event history's own menu.
        {.id = Command::ClearHistoryFromHistory,
         .objectName = "ClearEventHistoryLogTrayMenuItem",
         .caption = "&Clear event history log",
         .menu = M::History,
         .run = [](MainWindow& w) { w.controls_.eventHistory->Clear(); }},
    };
    // Adding an enum value without a row, or a row without a value, changes one count but not the
    // other and fails the build.
    static_assert(std::size(rows) == kCommandCount, "every command has one row");
    return rows;
}

// Wires each command's action to its row. Calling it twice would connect twice, and every command
// would then run twice per trigger.
void MainWindow::ConnectCommands() {
    for (const CommandRow& row : CommandTable()) {
        // The window is the connection's context, so the connection ends when the window is
        // destroyed; only the function pointer is captured, by value.
        connect(controls_.Action(row.id), &QAction::triggered, this,
                [this, run = row.run] { run(*this); });
    }
}

// The rows' menus must be among the bar menus or History; a row whose menu is None gets no menu
// and appears only in the tray, if it has a tray place.
CommandActions BuildCommandMenus(QMainWindow* window, QMenu* historyMenu, QMenu* trayMenu,
                                 std::span<const CommandRow> rows) {
    CommandActions made;
    // The history's popup is listed beside the bar menus so History rows are placed by the same
    // loop; None never appears here.
    std::vector<std::pair<CommandMenu, QMenu*>> menus{{CommandMenu::History, historyMenu}};
    QMenuBar* bar = window->menuBar();
    bar->setObjectName("MainMenu");
    for (const MenuRow& menu : kMenuBar) {
        // The '&' in a caption marks the menu's access letter, e.g. "&File" opens with Alt+F.
        QMenu* added = bar->addMenu(QString::fromUtf8(menu.caption));
        added->setObjectName(menu.objectName);
        menus.emplace_back(menu.menu, added);
    }
    std::vector<const CommandRow*> tray;
    for (const CommandRow& row : rows) {
        // The window is each action's parent, so the actions are deleted with it.
        auto* action = new QAction(QString::fromUtf8(row.caption), window);
        action->setObjectName(row.objectName);
        action->setVisible(!row.hidden);
        action->setCheckable(row.checkable);
        if (row.shortcut != nullptr) {
            action->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut)));
            // The shortcut fires only while this window is active, not from other windows of the
            // program.
            action->setShortcutContext(Qt::WindowShortcut);
            // The key works only in the window: the tray menu (a context menu) does not show it.
            action->setShortcutVisibleInContextMenu(false);
        }
        if (row.toolTip != nullptr) {
            action->setToolTip(QString::fromUtf8(row.toolTip));
        }
        // Ids run from 0 up to Count-1, so each one indexes its own slot in the array of
        // kCommandCount entries.
        made.actions[static_cast<std::size_t>(row.id)] = action;
        // Each CommandMenu value appears at most once in menus, so an action lands in at most one
        // of them.
        for (const auto& [id, menu] : menus) {
            if (id == row.menu) {
                menu->addAction(action);
            }
        }
        // A trayPlace of 0 keeps the command out of the tray.
        if (row.trayPlace > 0) {
            tray.push_back(&row);
        }
    }
    std::stable_sort(tray.begin(), tray.end(), [](const CommandRow* a, const CommandRow* b) {
        return a->trayPlace < b->trayPlace;
    });
    for (const CommandRow* row : tray) {
        // The tray reuses the action already placed in the bar menu, so its checked state,
        // visibility and enabled state show the same in both menus.
        trayMenu->addAction(made.Action(row->id));
    }
    return made;
}

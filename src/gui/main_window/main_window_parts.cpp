/*
 * Assembles the main window and the helpers around it, linking each helper to the engine and the
 * window through callbacks in a context struct. MakeMainWindow creates the window first, because
 * every helper's context points back to it or to its controls. It then makes the tray and window
 * states, which SingleInstance needs, and then help links. Journal windows are made only when a
 * journal is given. All of these are handed to the window in one TakeParts call. The callbacks
 * hold the engine and window by reference, so both must outlive the helpers.
 */
#include "gui/main_window/main_window_parts.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "core/config/settings_table.h"
#include "core/engine/night_engine.h"
#include "gui/desktop/desktop_help_links.h"
#include "gui/desktop/single_instance.h"
#include "gui/desktop/tray_window_states.h"
#include "gui/journal/journal_windows.h"

namespace {

// The context reads the tray menu and the restore and hide actions from the controls, so the
// window's controls must already be built.
TrayWindowStates* MakeWindowStates(MainWindow& window, NightEngine& engine) {
    const MainWindowControls& controls = window.Controls();
    return new TrayWindowStates(
        TrayWindowStates::Context{
            .window = &window,
            .trayMenu = controls.popupMenuTray,
            .restoreItem = controls.Action(Command::RestoreWindow),
            .hideItem = controls.Action(Command::HideWindow),
            .isRunningNormally = [&engine] { return engine.IsRunningNormally(); },
            .isExiting = [&engine] { return engine.ExitRequested() || engine.SessionEnding(); },
            .isOptionsDialogVisible = [&window] { return window.OptionsDialogVisible(); },
            .iconState =
                [&engine] {
                    // Playing has priority over engaged. Triggering, or any sound still playing,
                    // shows Playing even if the schedule is disengaged; otherwise the engaged flag
                    // picks between the remaining two icons.
                    const EpisodeSchedule& schedule = engine.Schedule();
                    if (schedule.triggering || engine.Queue().IsSoundPlaying()) {
                        return TrayIconState::Playing;
                    }
                    return schedule.engaged ? TrayIconState::Engaged : TrayIconState::Disengaged;
                },
            .iconFolder = QString::fromStdString(engine.ProgramFolder()) + "icons/",
            .placementChanged =
                [&window](int place) { window.menuBar()->setVisible(place == kPlaceFloating); },
            // In the history and the operations log.
            .noTray = [&engine](const QString& text) { engine.ReportError(text.toStdString()); },
            .activated = [&engine] { engine.SleeperReplied(); },
        },
        engine.CurrentSettings());
}

// QCoreApplication::arguments() starts with the program path, so mid(1) passes only the real
// arguments.
SingleInstance* MakeSingleInstance(MainWindow& window, NightEngine& engine,
                                   TrayWindowStates& windowStates) {
    QTimer* deferredTimer = window.Controls().deferredCommandLineTimer;
    return new SingleInstance(
        windowStates,
        SingleInstance::Hooks{
            .onlyOneInstance =
                [&engine] { return engine.CurrentSettings().Bool(kOnlyOneInstance); },
            .startDeferredTimer = [deferredTimer] { deferredTimer->start(); },
            .beep = [] { QApplication::beep(); },
            .showBalloon = [&windowStates](
                               const QString& title, const QString& text,
                               int seconds) { windowStates.ShowTrayBalloon(title, text, seconds); },
            .configurationFolder =
                [&engine] { return QString::fromStdString(engine.Folders().dataFolder); },
            .tellUser =
                [&engine, &window](const QString& text) {
                    // The text goes to the operations log before the modal box blocks.
                    engine.Log().LogOperation(text.toStdString());
                    QMessageBox::information(&window, "Somnicue", text);
                },
        },
        QCoreApplication::arguments().mid(1), {}, &window);
}

// Only the window, the program folder and the status callback are filled in; the other context
// fields keep their defaults.
std::unique_ptr<HelpLinks> MakeHelpLinks(MainWindow& window, NightEngine& engine) {
    // The desktop's own opener, programs and desktop names (the fields left empty).
    DesktopHelpLinks::Context help;
    help.window = &window;
    help.programFolder = QString::fromStdString(engine.ProgramFolder());
    // The options dialog's Help asks too: the window says it in front of the dialog as well.
    help.setStatusText = [&window](const QString& text) { window.ShowStatusInFront(text); };
    return std::make_unique<DesktopHelpLinks>(std::move(help));
}

JournalWindows* MakeJournalWindows(MainWindow& window, NightEngine& engine, JournalStore& journal) {
    return new JournalWindows(JournalWindows::Context{
        .window = &window,
        .journal = journal,
        .settings = engine.CurrentSettings(),
        .saveSettings = [&engine] { engine.SettingsFile().SaveSettings(); },
        .isEngaged = [&engine] { return engine.Schedule().engaged; },
        .showStatus = [&window](const QString& text) { window.ShowStatus(text); },
        .chooseCsvPath = {},  // a save dialog; the wall clock and the module beside the program
    });
}

}  // namespace

std::unique_ptr<MainWindow> MakeMainWindow(NightEngine& engine,
                                           const MainWindowEnvironment& environment) {
    auto window = std::make_unique<MainWindow>(engine, environment);
    MainWindowParts parts;
    parts.windowStates = MakeWindowStates(*window, engine);
    parts.instance = MakeSingleInstance(*window, engine, *parts.windowStates);
    parts.help = MakeHelpLinks(*window, engine);
    // Without a journal no journal windows are made, and the journal commands check for that null.
    if (environment.journal != nullptr) {
        parts.journalWindows = MakeJournalWindows(*window, engine, *environment.journal);
    }
    // Every part must already exist here, because the window receives all of them at once.
    window->TakeParts(std::move(parts));
    return window;
}

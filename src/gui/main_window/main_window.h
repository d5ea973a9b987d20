#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include <QMainWindow>

#include "core/config/settings_ports.h"
#include "core/engine/engine_ports.h"
#include "gui/desktop/desktop_services_hub.h"
#include "gui/main_window/main_window_controls.h"

class EngineTrainingNight;
class JournalStore;
class JournalWindows;
class NightEngine;
class OptionsController;
class PlainTextLogView;
class OptionsWindow;
class TrainingDialog;
class TrayWindowStates;
class VoiceRecorder;

// What the main window is made with: the parts that need nothing of the window.
struct MainWindowEnvironment {
    // The check for a newer version; none checks nothing.
    UpdateChecker* updates = nullptr;
    // The dream journal; none shows the journal's windows disabled.
    JournalStore* journal = nullptr;
};

// The desktop parts around the main window, built after it (they hang off its widgets) by
// MakeMainWindow (main_window_parts.h) and handed to it there.
struct MainWindowParts {
    // Tray, hiding and restoring, on-top, docking, the alert pop-up. A child of the window.
    TrayWindowStates* windowStates = nullptr;
    // One running copy per user and the command line. A child of the window.
    InstanceService* instance = nullptr;
    // Help, web pages, About, the volume mixer.
    std::unique_ptr<HelpLinks> help;
    // The journal's windows and menu commands; none without a journal. A child of the window.
    JournalWindows* journalWindows = nullptr;
};

// The program's main window: a view and controller of the night engine. It shows the engine's
// history, status line and engaged state, routes clicks and menus to it,
// and keeps the window's own place with the settings.
class MainWindow : public QMainWindow,
                   private NightView,
                   private WindowPlaceStore,
                   private SettingsFollower {
    Q_OBJECT

public:
    // Builds the widgets, menus and timers. The engine outlives the window; the services of the
    // environment too. MakeMainWindow (main_window_parts.h) makes the window with its parts: it
    // is set up only once it has taken them.
    explicit MainWindow(NightEngine& engine, const MainWindowEnvironment& environment = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The desktop parts built around the window; taken once, before set-up.
    void TakeParts(MainWindowParts parts);

    // The set-up step (runs once): the engine's folders, log and settings, then the single
    // instance. Answers false when another copy runs and this one must leave without saving.
    bool SetUp();
    // Whether set-up decided the window starts hidden ("Start minimized" or hidden at last exit).
    bool StartsHidden() const { return startsHidden_; }

    // The real exit: saves the settings and ends the program, whatever "Close button minimizes".
    void Exit();
    // Another program asked this one to end (SIGTERM, SIGINT, SIGHUP): exit at once, saving the
    // settings; open message boxes close, and errors go to the operations log instead of a box.
    void ExitOnSignal();
    // The desktop session ends: exit at once, saving the settings.
    void SessionEnding();
    // The session manager asks for the program's data: the settings are saved, nothing else
    // changes (it may be a checkpoint, or a log-out that is cancelled later).
    void CommitSessionData();

    // The controls, menus and timers, for the desktop integration (the tray uses the tray menu).
    const MainWindowControls& Controls() const { return controls_; }
    // What the desktop parts ask of the window: whether the options dialog shows, and a sentence
    // for the status line. ShowStatusInFront says it in front of the options dialog as well
    // while that shows, since the status line lies behind it (the dialog's Help).
    bool OptionsDialogVisible() const;
    void ShowStatus(const QString& text);
    void ShowStatusInFront(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The options dialog, made at its first use.
    OptionsWindow& EnsureOptionsWindow();
    void ConnectControls();
    // The window's menu commands, each declared once (main_window_commands.cpp).
    static std::span<const CommandRow> CommandTable();
    void ConnectCommands();

    // Timers.
    void TimerDeferredCommandlineProcessTimer();
    void CompleteStartup();
    void TimerDelayedStartupTimer();
    void TimerFirstDisplayTimer();

    // Handlers.
    // The engage box or its tray item asks the engine; both show the engine's answer.
    void EngageClick(bool engaged);
    void OptionsandPreferencesItemClick();
    void OpenVolumeMixerMenuItemClick();
    // The "Find my volume" dialog, from the Tools menu or the Sound Volumes page.
    void FindMyVolume();
    // The pre-sleep training dialog, made at its first use and shown without blocking the window.
    void PreSleepTraining();
    // "Record my own message": the recorder is made at its first use and kept to the end.
    void RecordMessage();
    // "No sound output" as a balloon from the tray icon, when there is one showing.
    void ShowSoundOutputAlarm(const std::string& text);
    // The morning report, when a night is due for one (at the window's restore and at engage).
    void AskForMorningReport();

    // MayClose: answers whether the window may close.
    bool MayClose();
    // Asked when the user closes the window while engaged, where the close would end the program.
    enum class CloseAnswer { KeepRunning, Quit, Cancel };
    CloseAnswer AskBeforeEndingTheNight();
    // Stops the timers and the sound and hides the dialog; the caller saved the settings.
    void ShutDown();

    // NightView.
    void AddHistoryLine(const std::string& text) override;
    void SetStatusText(const std::string& text, bool paintNow) override;
    void ShowEngaged(bool engaged) override;
    void ShowSoundsEnded() override;
    void Beep() override;
    // WindowPlaceStore: the place (docked to an edge, or floating) and the floating rectangle.
    void RecordWindowPlace(Settings& settings) override;
    bool IsWindowHidden() const override;
    void RestoreWindowPlace(const Settings& settings) override;
    // SettingsFollower: the menu bar, the intro panel, the docking items, the tray and on-top.
    void FollowSettings(long long placement) override;
    void SetIntroPanelVisible(bool visible);
    void KeepMinimumSizeForControls();
    static constexpr int kMinimumWidth = 240;
    static constexpr int kMinimumHeight = 160;

    NightEngine& engine_;
    // The parts answer with nothing until the window takes them.
    DesktopServicesHub desktop_;
    InstanceService& instance_;
    HelpLinks& help_;
    UpdateChecker& updates_;

    MainWindowControls controls_;
    // Taken with the parts (see MainWindowParts).
    TrayWindowStates* windowStates_ = nullptr;
    JournalWindows* journalWindows_ = nullptr;
    std::unique_ptr<OptionsWindow> optionsForm_;
    // Lives with the dialog (its child): the dialog's commands and its binding to the settings.
    OptionsController* optionsController_ = nullptr;
    std::unique_ptr<PlainTextLogView> logView_;
    // The training's view of the night, then the dialog that uses it (destroyed first).
    std::unique_ptr<EngineTrainingNight> trainingNight_;
    std::unique_ptr<TrainingDialog> trainingDialog_;
    std::shared_ptr<VoiceRecorder> recorder_;  // made at the first recording

    bool setupDone_ = false;
    bool ownCommandLinePending_ = false;
    // Set once this copy may keep running: until then a close neither hides nor saves.
    bool closeQueryAttached_ = false;
    bool startsHidden_ = false;
    bool shownOnce_ = false;
    bool paintedOnce_ = false;
    bool shutDown_ = false;
};

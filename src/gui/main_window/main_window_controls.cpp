#include "gui/main_window/main_window_controls.h"

#include "gui/main_window/eliding_label.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/desktop/night_look.h"

namespace {

QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool visible = true) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setVisible(visible);
    return action;
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    return menu;
}

QTimer* AddTimer(QObject* owner, const char* name, int intervalMs, bool once) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    timer->setSingleShot(once);
    return timer;
}

// Read-only text in the program's text colours (the tool tips' pale yellow, or its night look
// under a dark desktop theme), as the history and the intro panel are shown.
QPlainTextEdit* AddTextView(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    UseTextViewColours(memo);
    return memo;
}

void BuildBody(QMainWindow* window, MainWindowControls& c) {
    c.mainPanel = new MainPanel(window);
    c.mainPanel->setObjectName("MainPanel");
    auto* layout = new QVBoxLayout(c.mainPanel);
    layout->setContentsMargins(4, 4, 4, 4);

    c.panelMainControls = new QWidget(c.mainPanel);
    c.panelMainControls->setObjectName("PanelMainControls");
    c.panelMainControls->setFixedHeight(35);
    auto* row = new QHBoxLayout(c.panelMainControls);
    row->setContentsMargins(0, 0, 0, 0);
    c.buttonResetTimer = new QPushButton("&Reset Timer", c.panelMainControls);
    c.buttonResetTimer->setObjectName("ButtonResetTimer");
    c.checkBoxEngage = new QCheckBox("E&ngage Somnicue", c.panelMainControls);
    c.checkBoxEngage->setObjectName("CheckBoxEngage");
    c.checkBoxEngage->setToolTip("Uncheck this to pause the program and stop all sounds");
    row->addWidget(c.buttonResetTimer);
    row->addWidget(c.checkBoxEngage);
    row->addStretch();
    layout->addWidget(c.panelMainControls);

    c.historyLabel = new QLabel("Event history log:", c.mainPanel);
    c.historyLabel->setObjectName("Label1");
    layout->addWidget(c.historyLabel);

    c.eventHistory = AddTextView(c.mainPanel, "MemoEventHistory");
    c.historyLabel->setBuddy(c.eventHistory);  // the history's name for screen readers
    c.eventHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.eventHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    c.popupMenuEventHistory = new QMenu(window);
    c.popupMenuEventHistory->setObjectName("PopupMenuEventHistory");
    c.clearEventHistoryLogTrayMenuItem = AddItem(
        c.popupMenuEventHistory, "ClearEventHistoryLogTrayMenuItem", "Clear event history log");
    QObject::connect(c.eventHistory, &QWidget::customContextMenuRequested, c.eventHistory,
                     [memo = c.eventHistory, menu = c.popupMenuEventHistory](QPoint at) {
                         menu->popup(memo->mapToGlobal(at));
                     });
    layout->addWidget(c.eventHistory, 1);
    window->setCentralWidget(c.mainPanel);

    c.statusBarPro = new QStatusBar(window);
    c.statusBarPro->setObjectName("StatusBarPro");
    c.statusBarPro->setSizeGripEnabled(false);
    c.statusBarPro->setAccessibleName("Status");
    c.statusPanel = new ElidingLabel(c.statusBarPro);
    c.statusPanel->setObjectName("StatusPanel");
    c.statusBarPro->addWidget(c.statusPanel, 1);
    window->setStatusBar(c.statusBarPro);
}

void BuildMainMenu(QMainWindow* window, MainWindowControls& c) {
    QMenuBar* bar = window->menuBar();
    bar->setObjectName("MainMenu");
    c.fileMenu = AddMenu(bar, "FileMenu", "&File");
    c.menuItemLoadSettingsFrom = AddItem(c.fileMenu, "MenuItemLoadSettingsFrom",
                                         "&Load previously-saved settings from..", false);
    c.menuItemSaveSettingsAs =
        AddItem(c.fileMenu, "MenuItemSaveSettingsAs", "&Save current settings as..", false);
    c.exitItem = AddItem(c.fileMenu, "ExitItem", "E&xit");

    c.editMenu = AddMenu(bar, "EditMenu", "&Edit");
    c.mainMenuEditOptions = AddItem(c.editMenu, "MainMenuEditOptions", "Edit &Options");
    c.simulateEpisodeMenuItem =
        AddItem(c.editMenu, "SimulateEpisodeMenuItem", "Simulate/test episode");
    c.stopSoundsMenuItem = AddItem(c.editMenu, "StopSoundsMenuItem", "Stop episode and sounds");
    c.imAwakeMenuItem = AddItem(c.editMenu, "ImAwakeMenuItem", "I'm awake");
    // A window shortcut, not a global one: it acts only while the window has the focus.
    c.imAwakeMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    c.imAwakeMenuItem->setShortcutContext(Qt::WindowShortcut);
    c.imAwakeMenuItem->setToolTip("Stop the sounds and disengage for the rest of the night");
    c.clearEventHistoryLogMenuItem =
        AddItem(c.editMenu, "ClearEventHistoryLogMenuItem", "Clear event history log");
    c.mainMenuItemToggleDocking =
        AddItem(c.editMenu, "MainMenuItemToggleDocking", "&Toggle docking", false);

    c.toolsMenu = AddMenu(bar, "ToolsMenu", "Tools");
    c.openVolumeMixerMenuItem =
        AddItem(c.toolsMenu, "OpenVolumeMixerMenuItem", "Open volume mixer..");
    c.findMyVolumeMenuItem = AddItem(c.toolsMenu, "FindMyVolumeMenuItem", "Find my volume..");
    c.preSleepTrainingMenuItem =
        AddItem(c.toolsMenu, "PreSleepTrainingMenuItem", "Pre-sleep training...");
    c.preSleepTrainingMenuItem->setToolTip(
        "Before sleep: hear tonight's cue and practise the reality check it should bring");

    c.journalMenu = AddMenu(bar, "JournalMenu", "&Journal");
    c.morningReportMenuItem = AddItem(c.journalMenu, "MorningReportMenuItem", "Morning report...");
    c.progressMenuItem = AddItem(c.journalMenu, "ProgressMenuItem", "Progress...");
    c.exportJournalMenuItem =
        AddItem(c.journalMenu, "ExportJournalMenuItem", "Export journal as CSV...");

    c.helpMenu = AddMenu(bar, "HelpMenu", "&Help");
    c.learnMoreItem = AddItem(c.helpMenu, "LearmMoreMenuItem", "Learn more about Lucid Dreaming..");
    c.helpContentsItem = AddItem(c.helpMenu, "HelpContentsItem", "&Help contents");
    c.itemTestAlertBox = AddItem(c.helpMenu, "ItemTestAlertBox", "Test alert box", false);
    c.updateCheckItem = AddItem(c.helpMenu, "UpdateCheckItem", "&Check for updates");
    c.visitHomepageItem = AddItem(c.helpMenu, "VisitHomepageItem", "Visit program &Homepage");
    c.visitForumItem = AddItem(c.helpMenu, "VisitForumItem", "Visit program &Forum");
    c.aboutItem = AddItem(c.helpMenu, "AboutItem", "&About");
}

void BuildTrayMenu(QMainWindow* window, MainWindowControls& c) {
    c.popupMenuTray = new QMenu(window);
    c.popupMenuTray->setObjectName("PopupMenuTray");
    QMenu* m = c.popupMenuTray;
    c.engageTimerMenuItem = AddItem(m, "EngageTimerMenuItem", "Enaged");
    c.engageTimerMenuItem->setCheckable(true);
    c.menuItemTrayRestore = AddItem(m, "MenuItem_TrayRestore", "Restore form");
    c.menuItemTrayHide = AddItem(m, "MenuItem_TrayHide", "Hide form");
    c.menuItemToggleDocking = AddItem(m, "MenuItemToggleDocking", "&Toggle docking");
    c.resetTimerTrayMenuItem = AddItem(m, "ResetTimerTrayMenuItem", "&Reset timer (and engage)");
    c.trayOptionsItem = AddItem(m, "ViewOptions1", "Edit &Options");
    c.traySimulateEpisodeItem = AddItem(m, "Simulatetestepisode1", "Simulate/test episode");
    c.trayImAwakeItem = AddItem(m, "TrayImAwakeMenuItem", "I'm awake");
    c.trayUpdateCheckItem = AddItem(m, "Checkforupdates1", "&Check for updates");
    c.trayTestAlertItem = AddItem(m, "ItemTestAlertBox2", "Test Alert", false);
    c.trayAboutItem = AddItem(m, "AboutMenuItem2", "&About");
    c.menuItemTrayExit = AddItem(m, "MenuItem_TrayExit", "E&xit");
}

}  // namespace

void MainPanel::mousePressEvent(QMouseEvent* event) {
    // The window manager moves the window, as a drag on the title bar would.
    if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

QPlainTextEdit* AddIntroText(MainWindowControls& c) {
    if (c.introText != nullptr) {
        return c.introText;
    }
    c.introText = AddTextView(c.mainPanel, "MemoMainInfo");
    c.introText->setPlainText(
        "Somnicue plays sounds at specific times while you are sleeping in order to  induce "
        "lucid dreaming.");
    c.introText->setEnabled(false);
    c.introText->setAccessibleName("Introduction");
    c.introText->setFixedHeight(49);
    c.introText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    c.introText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    static_cast<QVBoxLayout*>(c.mainPanel->layout())->insertWidget(0, c.introText);
    return c.introText;
}

MainWindowControls BuildMainWindowControls(QMainWindow* window) {
    MainWindowControls c;
    BuildBody(window, c);
    BuildMainMenu(window, c);
    BuildTrayMenu(window, c);
    c.triggerCheckTimer = AddTimer(window, "TimerCheckTriggerEvent", 5000, false);
    c.deferredCommandLineTimer = AddTimer(window, "TimerDeferredCommandlineProcess", 30, true);
    c.delayedStartupTimer = AddTimer(window, "TimerDelayedStartup", 1000, true);
    c.firstDisplayTimer = AddTimer(window, "TimerFirstDisplay", 1000, true);
    c.timerKludgeAlert = AddTimer(window, "TimerKludgeAlert", 100, true);
    return c;
}

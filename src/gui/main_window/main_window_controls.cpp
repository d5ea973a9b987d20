/*
 * Builds the main window's widgets. A central panel holds a fixed-height row with the reset button
 * and the engage box, then the event history list with its label, and a status bar below. The
 * history's popup menu and the tray menu are made empty here; BuildCommandMenus then fills them
 * and the menu bar from the command rows. BuildBody must run first, because it creates the history
 * popup that BuildCommandMenus receives. The intro text is added later on demand, at the top of
 * the same layout. The single-shot timers are only configured here; other code starts them.
 */
#include "gui/main_window/main_window_controls.h"

#include "gui/main_window/eliding_label.h"
#include "gui/main_window/line_list_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/desktop/night_look.h"

namespace {

// The timer is configured but not started, and it is deleted together with its owner.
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

// Fills c with the panel, controls row, history list and status bar, and installs them as the
// window's central widget and status bar.
void BuildBody(QMainWindow* window, MainWindowControls& c) {
    c.mainPanel = new MainPanel(window);
    c.mainPanel->setObjectName("MainPanel");
    auto* layout = new QVBoxLayout(c.mainPanel);
    layout->setContentsMargins(4, 4, 4, 4);

    c.panelMainControls = new QWidget(c.mainPanel);
    c.panelMainControls->setObjectName("PanelMainControls");
    // The controls row keeps 35 px, so only the history grows when the window is resized.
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

    c.eventHistory = new LineListView(c.mainPanel);
    c.eventHistory->setObjectName("MemoEventHistory");
    UseTextViewColours(c.eventHistory);
    c.historyLabel->setBuddy(c.eventHistory);
    // A list view takes no name from its label: screen readers get the label's words.
    c.eventHistory->setAccessibleName("Event history log");
    c.eventHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.eventHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup is parented to the window and starts empty; BuildCommandMenus adds the History
    // rows to it.
    c.popupMenuEventHistory = new QMenu(window);
    c.popupMenuEventHistory->setObjectName("PopupMenuEventHistory");
    // The list is the connection's context, so the handler goes away with it. The request gives a
    // point in list coordinates, which mapToGlobal turns into the screen position the popup needs.
    QObject::connect(c.eventHistory, &QWidget::customContextMenuRequested, c.eventHistory,
                     [memo = c.eventHistory, menu = c.popupMenuEventHistory](QPoint at) {
                         menu->popup(memo->mapToGlobal(at));
                     });
    // Stretch 1 gives the history all the spare height of the layout.
    layout->addWidget(c.eventHistory, 1);
    window->setCentralWidget(c.mainPanel);

    c.statusBarPro = new QStatusBar(window);
    c.statusBarPro->setObjectName("StatusBarPro");
    c.statusBarPro->setSizeGripEnabled(false);
    c.statusBarPro->setAccessibleName("Status");
    c.statusPanel = new ElidingLabel(c.statusBarPro);
    c.statusPanel->setObjectName("StatusPanel");
    // Stretch 1 lets the label fill the bar's width, so text is cut only when the bar itself is
    // too narrow.
    c.statusBarPro->addWidget(c.statusPanel, 1);
    window->setStatusBar(c.statusBarPro);
}

}  // namespace

// Only presses that reach the panel itself arrive here; child controls that accept a press keep
// it. Other buttons, or a window without a native handle yet, fall through to the base handler.
void MainPanel::mousePressEvent(QMouseEvent* event) {
    // The window manager moves the window, as a drag on the title bar would.
    if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Idempotent: later calls return the same view. It needs BuildBody to have run, because it inserts
// into the panel's layout and casts it to the QVBoxLayout made there.
QPlainTextEdit* AddIntroText(MainWindowControls& c) {
    if (c.introText != nullptr) {
        return c.introText;
    }
    c.introText = AddTextView(c.mainPanel, "MemoMainInfo");
    c.introText->setPlainText(
        "Somnicue plays sounds at specific times while you are sleeping in order to  induce "
        "lucid dreaming.");
    // A disabled view takes no focus and no selection, so it stays plain text.
    c.introText->setEnabled(false);
    c.introText->setAccessibleName("Introduction");
    c.introText->setFixedHeight(49);
    c.introText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    c.introText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Index 0 places the text above the controls row.
    static_cast<QVBoxLayout*>(c.mainPanel->layout())->insertWidget(0, c.introText);
    return c.introText;
}

// Builds the controls from the command table; the caller is expected to pass
// MainWindow::CommandTable(). The actions are not connected to anything yet.
MainWindowControls BuildMainWindowControls(QMainWindow* window,
                                           std::span<const CommandRow> commands) {
    MainWindowControls c;
    BuildBody(window, c);
    c.popupMenuTray = new QMenu(window);
    c.popupMenuTray->setObjectName("PopupMenuTray");
    c.commands = BuildCommandMenus(window, c.popupMenuEventHistory, c.popupMenuTray, commands);
    c.deferredCommandLineTimer = AddTimer(window, "TimerDeferredCommandlineProcess", 30, true);
    c.delayedStartupTimer = AddTimer(window, "TimerDelayedStartup", 1000, true);
    c.firstDisplayTimer = AddTimer(window, "TimerFirstDisplay", 1000, true);
    c.timerKludgeAlert = AddTimer(window, "TimerKludgeAlert", 100, true);
    return c;
}

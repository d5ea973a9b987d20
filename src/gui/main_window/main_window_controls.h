#pragma once

#include <span>

#include <QWidget>

#include "gui/main_window/main_window_commands.h"

class LineListView;
class QAction;
class QCheckBox;
class QLabel;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;

// The panel under all controls: a press on a free spot of it moves the window, so the window can
// be dragged by its body.
class MainPanel : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The main window's controls, menus, tray menu and timers. Every object carries its control name
// as object name ("CheckBoxEngage", "ExitItem", "LearmMoreMenuItem", ...); the members have plain
// names and need not copy a typo or a designer's default name. Items that only code reaches are
// present but hidden.
struct MainWindowControls {
    MainPanel* mainPanel = nullptr;
    // The introductory text at the top; made when first shown (AddIntroText), since the
    // default settings hide it.
    QPlainTextEdit* introText = nullptr;
    QWidget* panelMainControls = nullptr;
    QPushButton* buttonResetTimer = nullptr;
    QCheckBox* checkBoxEngage = nullptr;
    QLabel* historyLabel = nullptr;
    // Every line of the session, kept compactly (a night of many episodes adds thousands).
    LineListView* eventHistory = nullptr;
    QMenu* popupMenuEventHistory = nullptr;
    QStatusBar* statusBarPro = nullptr;
    QLabel* statusPanel = nullptr;

    // The tray menu; the commands of every menu, made from the window's command table.
    QMenu* popupMenuTray = nullptr;
    CommandActions commands;
    QAction* Action(Command id) const { return commands.Action(id); }

    // Timers, all stopped until something starts them.
    QTimer* deferredCommandLineTimer = nullptr;  // 30 ms, once
    QTimer* delayedStartupTimer = nullptr;       // 1000 ms, once
    QTimer* firstDisplayTimer = nullptr;         // 1000 ms, once
    QTimer* timerKludgeAlert = nullptr;          // 100 ms, once
};

// Builds the controls into the window (central widget, menu bar, status bar) and a menu
// command for each row.
MainWindowControls BuildMainWindowControls(QMainWindow* window,
                                           std::span<const CommandRow> commands);

// Makes MemoMainInfo at the top of the main panel (once; word wrap on) and answers it.
QPlainTextEdit* AddIntroText(MainWindowControls& controls);

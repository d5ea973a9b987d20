#pragma once

class QAction;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The pages of the options dialog and the controls on them, built in page order into the stack.
// Every settings control is named by its control name; hidden ones exist but are not shown.
struct OptionsPages {
    QListWidget* listViewChimes = nullptr;
    QListWidget* listViewMessages = nullptr;
    QPlainTextEdit* richEditLog = nullptr;
    QAction* playChime = nullptr;
    QAction* playMessage = nullptr;
    QAction* clearLog = nullptr;
    QPushButton* openVolume = nullptr;
    QPushButton* findVolume = nullptr;
};

OptionsPages BuildOptionsPages(QStackedWidget* stack);

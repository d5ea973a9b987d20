#pragma once

#include <QMainWindow>
#include <QPointer>

class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class OptionsTreeConnector;

// The options dialog: a tree of pages on the left, the page on the right, Accept / Cancel /
// Apply / Help below. Created once and shown and hidden. Its controls carry the settings' control
// names as object names, so they can be bound to the settings by name. What the buttons and
// commands do belongs to the owner, which connects to the signals below.
class OptionsWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit OptionsWindow(QWidget* parent = nullptr);

    QTreeWidget* OptionTreeTreeView() const { return tree_; }
    QStackedWidget* OptionTreePageControl() const { return pages_; }
    QListWidget* ListViewChimes() const { return listViewChimes_; }
    QListWidget* ListViewMessages() const { return listViewMessages_; }
    QPlainTextEdit* RichEditLog() const { return richEditLog_; }

    // The control with this name (a settings control, a page, a button, ...), or null.
    QWidget* Control(const QString& name) const;

    // "Hide from taskbar" is offered only while the tray icon is ever shown (mode not 2); the
    // sleep windows' fields are greyed under the timer plan.
    void OnOptionChangeAdjustOthers();

    // Whether the dialog has been on the screen in this run: a place it never had is not stored.
    bool WasShown() const { return wasShown_; }
    // The main window: a dialog with no place of its own opens centred on it while it shows.
    void SetOwner(QWidget* owner) { owner_ = owner; }

protected:
    // Closed by the window manager (its close button, Alt+F4): the same as Cancel.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void acceptRequested();
    void cancelRequested();
    void applyRequested();
    void helpRequested();
    void openVolumeRequested();
    void playChimeRequested();
    void playMessageRequested();
    void clearLogRequested();
    void saveSettingsRequested();
    void loadSettingsRequested();

private:
    void BuildMenu();
    void BuildPages();
    QWidget* BuildButtonBar();
    void ButtonAcceptClick();
    void ButtonCancelClick();

    QTreeWidget* tree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QListWidget* listViewChimes_ = nullptr;
    QListWidget* listViewMessages_ = nullptr;
    QPlainTextEdit* richEditLog_ = nullptr;
    OptionsTreeConnector* connector_ = nullptr;
    bool wasShown_ = false;
    QPointer<QWidget> owner_;
};

#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "gui/desktop/desktop_services.h"

class InstanceChannel;

// One running copy per user. A later copy hands its arguments to the running one and leaves; the
// running one acts on them on the UI thread, through the main window's 30 ms timer: "-show"
// restores the window, "-minimize" hides it, no argument beeps, restores and greets from the tray.
class SingleInstance : public QObject, public InstanceService {
    Q_OBJECT

public:
    struct Hooks {
        // "Only allow one instance to run", read when the copy starts.
        std::function<bool()> onlyOneInstance;
        // Starts the main window's 30 ms timer, which calls ProcessPendingInstanceArgs.
        std::function<void()> startDeferredTimer;
        std::function<void()> beep;
        // A balloon from the tray icon; shown only while the icon is visible.
        std::function<void(const QString& title, const QString& text, int seconds)> showBalloon;
        // The configuration folder (settings, journal), guarded by a lock of its own; empty: not
        // guarded.
        std::function<QString()> configurationFolder;
        // Tells the user why this copy leaves, in a box (it also goes to stderr).
        std::function<void(const QString& text)> tellUser;
    };

    // ownArgs: the program's own arguments without the program path. folder: where the lock
    // and socket live (empty: the user's runtime folder).
    SingleInstance(WindowStates& windowStates, Hooks hooks, QStringList ownArgs,
                   QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    bool MustGiveWayToRunningInstance() override;
    void ProcessOwnCommandLine() override;
    void ProcessPendingInstanceArgs() override;
    void ShowGreetingBalloon() override;

private:
    void InstanceStarted(const QStringList& args);
    // Leaving, with the reason on stderr and in front of the user.
    bool Leave(const QString& text);

    WindowStates& windowStates_;
    Hooks hooks_;
    QStringList ownArgs_;
    QString folder_;
    InstanceChannel* channel_ = nullptr;
    QStringList pendingInstanceArgs_;
    // A later copy's arguments (maybe none) wait for the timer.
    bool handOverPending_ = false;
};

#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the user-interface thread. The handlers
// only note the request (StopRequested) and write the signal number into a pipe (all a signal
// handler may safely do); a socket notifier reads it in the event loop. One instance per process.
class ExitSignals : public QObject {
    Q_OBJECT

public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    // False when the pipe or the handlers could not be set up; the program then runs without.
    bool IsActive() const { return notifier_ != nullptr; }

signals:
    // Another program asked this one to end.
    void ExitRequested(int signalNumber);

private:
    void ReadSignal();

    QSocketNotifier* notifier_ = nullptr;
};

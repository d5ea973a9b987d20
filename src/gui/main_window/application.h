#pragma once

#include <QApplication>

#include <functional>
#include <string>

// The program's application object. An error that escapes an event handler is shown in a message
// box and the program keeps running, instead of ending the night's schedule.
class SomnicueApplication : public QApplication {
    Q_OBJECT

public:
    SomnicueApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Called when a request to quit arrives that the program did not make itself: the session
    // manager ending the desktop session.
    void SetQuitHook(std::function<void()> hook) { quitHook_ = std::move(hook); }

    // Where an error that escaped an event handler is also written (the operations log); none
    // when empty.
    void SetErrorLog(std::function<void(const std::string&)> log) { errorLog_ = std::move(log); }

    // Shows an error in the standard message box (used for errors during start-up as well).
    static void ShowError(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void ReportError(const QString& text);

    std::function<void()> quitHook_;
    std::function<void(const std::string&)> errorLog_;
};

#pragma once

#include <QApplication>

// The program's application object. An error that escapes an event handler is shown in a message
// box and the program keeps running, instead of ending the night's schedule.
class SomnicueApplication : public QApplication {
    Q_OBJECT

public:
    SomnicueApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error in the standard message box (used for errors during start-up as well).
    static void ShowError(const QString& text);
};

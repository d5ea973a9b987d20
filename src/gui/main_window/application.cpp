#include "gui/main_window/application.h"

#include <QMessageBox>

#include <exception>

SomnicueApplication::SomnicueApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Somnicue");
    setOrganizationName("Larkspan");
    // The program ends through its main window's closing (which saves the settings), never
    // because a last window was hidden to the tray.
    setQuitOnLastWindowClosed(false);
}

bool SomnicueApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportError(QString::fromUtf8(error.what()));
    } catch (...) {
        ReportError("Unknown error");
    }
    return false;
}

void SomnicueApplication::ReportError(const QString& text) {
    if (errorLog_) {
        errorLog_("ERROR: " + text.toStdString());
    }
    ShowError(text);
}

bool SomnicueApplication::event(QEvent* event) {
    if (event->type() == QEvent::Quit && quitHook_) {
        quitHook_();
    }
    return QApplication::event(event);
}

void SomnicueApplication::ShowError(const QString& text) {
    QMessageBox::critical(nullptr, "Somnicue", text);
}

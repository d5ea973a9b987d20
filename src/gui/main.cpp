#include <exception>
#include <iostream>
#include <optional>

#include <QGuiApplication>
#include <QSessionManager>

#include "gui/desktop/info_options.h"
#include "gui/main_window/application.h"
#include "gui/main_window/exit_signals.h"
#include "gui/main_window/main_window.h"

int main(int argc, char* argv[]) {
    // --help and --version answer without a display and without meeting a running copy.
    if (const std::optional<int> code = HandleInfoOptions(argc, argv, std::cout)) {
        return *code;
    }
    SomnicueApplication app(argc, argv);
    try {
        TMainForm window;
        if (!window.SetUp()) {
            // Another copy runs and has the command line now; leave without saving.
            return 0;
        }

        // Asked to end by another program (kill, logout scripts, Ctrl+C): exit at once, saving.
        ExitSignals exitSignals;
        QObject::connect(&exitSignals, &ExitSignals::ExitRequested, &window, &TMainForm::Exit);
        // The session manager asks for the data before the session may end (or for a mere
        // checkpoint): the settings are saved, and the night goes on. When the session does end,
        // its quit request ends the program without asking, saving again.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                         [&window](QSessionManager&) { window.CommitSessionData(); });
        app.SetQuitHook([&window] {
            if (!window.ExitRequested()) {
                window.SessionEnding();
            }
        });

        if (!window.StartsHidden()) {
            window.show();
        }
        return app.exec();
    } catch (const std::exception& error) {
        SomnicueApplication::ShowError(QString::fromUtf8(error.what()));
        return 1;
    }
}

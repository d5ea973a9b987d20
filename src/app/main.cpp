#include <exception>

#include <QGuiApplication>
#include <QSessionManager>

#include "app/application.h"
#include "app/exit_signals.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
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
        // The desktop session ends: no questions, settings saved.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                         [&window](QSessionManager&) { window.SessionEnding(); });

        if (!window.StartsHidden()) {
            window.show();
        }
        return app.exec();
    } catch (const std::exception& error) {
        SomnicueApplication::ShowError(QString::fromUtf8(error.what()));
        return 1;
    }
}

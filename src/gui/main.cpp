#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QGuiApplication>
#include <QSessionManager>

#include "core/engine/night_engine.h"
#include "gui/desktop/info_options.h"
#include "gui/main_window/application.h"
#include "gui/main_window/exit_signals.h"
#include "gui/main_window/main_window_parts.h"
#include "gui/main_window/platform_services.h"
#include "gui/update/update_check_service.h"

int main(int argc, char* argv[]) {
    // Under a file-size limit (ulimit -f) a write past it fails with EFBIG and takes the error
    // path of whatever wrote it (told once, the night goes on), instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The media layer plays each sound on threads of its own. With an allocation arena for each
    // thread, what they free stays spread over many arenas and a long night of episodes grows
    // the resident memory; two arenas keep it flat, at no cost to a program this quiet.
    mallopt(M_ARENA_MAX, 2);
    // --help and --version answer without a display and without meeting a running copy.
    // Printed with C's stdio, the only use this program has for its standard output.
    std::string answer;
    if (const std::optional<int> code = HandleInfoOptions(argc, argv, answer)) {
        // A full disk or a closed pipe is an error, as for any command-line tool.
        if (std::fputs(answer.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            std::perror("somnicue: write error");
            return 1;
        }
        return *code;
    }
    // Qt's X11 back end paints into memory it shares with the X server, and before it paints
    // again over what it showed last it waits for the server to have read it: each minute's
    // countdown then costs the waiting night two wake-ups beyond its 5-second check. The window
    // is small, so its pixels go over the X connection instead. Read as the connection opens,
    // and taken back after, so that the programs this one starts keep their own way.
    const bool chosenByUser = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!chosenByUser) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    SomnicueApplication app(argc, argv);
    if (!chosenByUser) {
        qunsetenv("QT_XCB_NO_MITSHM");
    }
    try {
        // The program's parts, made in this order and destroyed in reverse: the services of the
        // platform (clock and trigger timer, audio, folders, boxes, the journal's store), then the
        // night over them (settings and their file, log, sound lists and queue, schedule, journal),
        // then the update check, then the main window with the desktop parts around it (tray and
        // window states, single instance, help links, journal windows: main_window_parts.h).
        // The window goes first, then the night (which writes the log's end banner), then the
        // services both use.
        PlatformServices platform;
        NightEngine engine(platform.Services());
        // The update check outlives the window: its boxes are the window's children, and its
        // worker threads are joined only after the window is gone.
        UpdateCheckService updates(engine.Folders());
        const std::unique_ptr<MainWindow> shown =
            MakeMainWindow(engine, {.updates = &updates, .journal = &engine.Journal()});
        MainWindow& window = *shown;
        // The boxes of the night and of the update check are the window's, once it exists.
        platform.messages.SetParent(&window);
        updates.SetOwnerWindow(&window);

        // Asked to end by another program (kill, logout scripts, Ctrl+C): exit at once, saving.
        // Installed before set-up, whose message boxes run event loops of their own: a signal
        // that arrives while one is open ends the program as well.
        ExitSignals exitSignals;
        QObject::connect(&exitSignals, &ExitSignals::ExitRequested, &window,
                         [&window] { window.ExitOnSignal(); });
        if (!window.SetUp()) {
            // Another copy runs and has the command line now; leave without saving.
            return 0;
        }
        if (engine.ExitRequested()) {
            // A signal during set-up: the window has closed (saving what was loaded).
            return 0;
        }
        // The session manager asks for the data before the session may end (or for a mere
        // checkpoint): the settings are saved, and the night goes on. When the session does end,
        // its quit request ends the program without asking, saving again.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                         [&window](QSessionManager&) { window.CommitSessionData(); });
        app.SetQuitHook([&window, &engine] {
            if (!engine.ExitRequested()) {
                window.SessionEnding();
            }
        });

        if (!window.StartsHidden()) {
            window.show();
        }
        // An error that escapes an event handler is also kept in the operations log.
        app.SetErrorLog([&engine](const std::string& text) { engine.Log().LogOperation(text); });
        const int code = app.exec();
        app.SetErrorLog({});
        return code;
    } catch (const std::exception& error) {
        SomnicueApplication::ShowError(QString::fromUtf8(error.what()));
        return 1;
    }
}

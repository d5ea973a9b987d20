// A signal ends the program whatever window is open: every event loop ends, also those of
// dialogs that would not close, and the settings are saved on the way out.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <functional>
#include <string>

#include "core/util/stop_request.h"
#include "gui/main_window/exit_signals.h"
#include "gui/update/whats_new_dialog.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"

namespace {

// Runs a dialog's event loop with a signal on its way: SIGTERM is raised from within the loop.
int ExecWithSignal(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [] { std::raise(SIGTERM); });
    return dialog.exec();
}

class ExitOnSignalTest : public testing::Test, protected MainWindowFixture {
protected:
    ~ExitOnSignalTest() override {
        window.reset();
        engine.reset();
        ClearStopRequest();
    }
};

TEST_F(ExitOnSignalTest, ASignalEndsEveryEventLoopWhateverDialogIsOpen) {
    // Without a parent, as the program makes them: such a window can refuse the application's
    // quit request.
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        // No close box, and Escape and the window manager's close do nothing.
        {"the what's-new dialog",
         [] {
             WhatsNewDialog dialog({"", "", "", false, "Update", "A new version", "Better"},
                                   [](const std::string&) {});
             ExecWithSignal(dialog);
         }},
        {"a message box",
         [] {
             QMessageBox box(QMessageBox::Information, "Somnicue", "Text", QMessageBox::Ok);
             ExecWithSignal(box);
         }},
        // A dialog that opens another, and one more after the signal: each returns.
        {"nested dialogs",
         [] {
             QDialog outer;
             QTimer::singleShot(0, &outer, [&outer] {
                 QDialog inner(&outer);
                 ExecWithSignal(inner);
                 QDialog later(&outer);
                 later.exec();
             });
             outer.exec();
         }},
        // The window's own question while engaged: the window's close that the signal asks
        // for comes while the window is closing already.
        {"the close question",
         [this] {
             window->Controls().checkBoxEngage->setChecked(true);
             QTimer::singleShot(0, [] { std::raise(SIGTERM); });
             window->close();
         }},
    };
    int minutes = 77;  // a value of each case's own, so that an earlier case's save passes none
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        ++minutes;
        engine->CurrentSettings().SetInt(kFirstEpisodeMinutes, minutes);
        ExitSignals exitSignals;
        ASSERT_TRUE(exitSignals.IsActive());
        QObject::connect(&exitSignals, &ExitSignals::ExitRequested, window.get(),
                         [this] { window->ExitOnSignal(); });
        bool returned = false;
        QTimer::singleShot(0, window.get(), [&] {
            c.open();
            returned = true;
        });
        // Only bounds a failing case: without the signal's effect the dialog would wait forever.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(returned);
        EXPECT_TRUE(engine->ExitRequested());
        EXPECT_NE(ReadFile(config + "Somnicue.ini")
                      .find("NumberEditFirstEpisodeMinutes.Value=" + std::to_string(minutes)),
                  std::string::npos);
        window.reset();
        engine.reset();
        ClearStopRequest();
    }
}

}  // namespace

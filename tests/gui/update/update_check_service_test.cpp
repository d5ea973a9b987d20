#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/update/update_switches.h"
#include "gui/update/update_check_service.h"
#include "gui/update/whats_new_dialog.h"
#include "platform/update/download_module.h"
#include "support/qt_wait.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

namespace {

// What a shown WhatsNewDialog held, copied before Done is clicked; the visibility flags are read
// while the dialog is still on screen.
struct SeenDialog {
    QString caption;
    QString headline;
    QString body;
    bool whatsNewBox = false;
    bool webPageButton = false;
    bool updaterPageButton = false;
};

// The outcome is shown modally, inside the check's own call; this timer, running in that modal
// loop, records what was shown and closes it as a user would.
class ModalCloser {
public:
    // The timer starts with the fixture and fires every 20 ms for the whole test. It therefore
    // also runs inside the modal loops that a check opens, where the test's own code is blocked.
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(20);
    }
    // One entry for each time Look finds a visible WhatsNewDialog; Done is clicked straight after,
    // so a dialog that closes on Done is recorded once.
    std::vector<SeenDialog> dialogs;
    // Each visible message box as "title|text", compared whole by
    // UpToDateIsShownOnlyForTheMenuCheck.
    QStringList boxes;
    // Runs on the dialog after it is recorded and before Done, for example to click a page button.
    std::function<void(WhatsNewDialog&)> beforeDone;
    // Closes the message box as a user would with this key instead of OK; a box the key leaves
    // open is counted, then closed.
    std::optional<QKeyCombination> boxKey;
    int boxesLeftOpen = 0;

private:
    // Walks every top-level widget on each tick and skips hidden ones, so a window that is closed
    // but not yet deleted is not recorded twice.
    void Look() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) {
                continue;
            }
            if (auto* dialog = qobject_cast<WhatsNewDialog*>(widget)) {
                dialogs.push_back({dialog->windowTitle(), dialog->Headline()->toPlainText(),
                                   dialog->Body()->toPlainText(), dialog->Body()->isVisible(),
                                   dialog->VisitWebPageButton()->isVisible(),
                                   dialog->VisitUpdaterPageButton()->isVisible()});
                if (beforeDone) {
                    beforeDone(*dialog);
                }
                dialog->DoneButton()->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                boxes << box->windowTitle() + "|" + box->text();
                if (boxKey) {
                    // A key click only reaches an active window. If activation does not come
                    // within the wait, no key is sent, the box stays visible and is counted as
                    // left open.
                    box->activateWindow();
                    if (QTest::qWaitForWindowActive(box)) {
                        QTest::keyClick(box, boxKey->key(), boxKey->keyboardModifiers());
                    }
                    boxesLeftOpen += box->isVisible() ? 1 : 0;
                }
                // Accepting unconditionally ends the modal loop, so CheckForUpdates can return
                // even when the key did not close the box.
                box->accept();
            }
        }
    }
    QTimer timer_;
};

// Answers by path. /new offers 1.03, newer than the published 1.02.01. /same offers exactly
// 1.02.01. /hang gets the Hang reply kind. Every other path gets a 404.
HttpReply Serve(const std::string& path) {
    HttpReply reply;
    if (path == "/new/version.txt") {
        reply.body = "<Program_Version>1.03</Program_Version>\n";
    } else if (path == "/new/whatsnew.txt") {
        // A heading line, then entries marked with "@". The newer-version test expects only the
        // heading and the 1.03 entry, shown as "Version 1.03", so entries at or below 1.02.01 are
        // left out.
        reply.body = "Somnicue changes\n@1.03\n- three\n@1.02.01\n- two\n@1.01\n- one\n";
    } else if (path == "/same/version.txt") {
        reply.body = "<Program_Version>1.02.01</Program_Version>\n";
    } else if (path == "/hang/version.txt") {
        reply.kind = HttpReply::Kind::Hang;
    } else {
        reply.status = 404;
    }
    return reply;
}

class UpdateCheckServiceTest : public testing::Test {
protected:
    UpdateCheckServiceTest() {
        // dir.path() ends with one extra character that AnInstalledUpdaterTakesOverTheCheck strips
        // before it compares folders.
        folders.programFolder = dir.path();
        // The program folder holds the download module, as the real one does.
        std::filesystem::copy_file(ProgramFolder() + "/" + kDownloadModuleFile,
                                   dir.file(kDownloadModuleFile));
        // AnInstalledUpdaterTakesOverTheCheck replaces this before it builds its service.
        environment.pathVariable = "";  // no external updater
        // Addresses are recorded rather than opened, so a test can check which page a button
        // chose.
        environment.openAddress = [this](const std::string& address) { opened.push_back(address); };
    }

    void Publish(const std::string& versionFilePath) {
        // The installed version is 1.02.01, and the remote version file is the given path on the
        // test server. The server's port is only known at run time, so the file is written per
        // test.
        WriteFile(dir.file("Somnicue.vekupdate"),
                  "<WebPage>http://somnicue.test/</WebPage>\n<Version>1.02.01</Version>\n"
                  "<VersionFileRemote>" +
                      server.Url(versionFilePath) + "</VersionFileRemote>\n");
    }

    void WaitForTheEnd(UpdateCheckService& service,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        // Both must hold: IsChecking turns false as soon as Cancel is clicked, while a download
        // worker may still be running.
        ASSERT_TRUE(WaitUntil([&] { return !service.IsChecking() && !service.HasRunningWorkers(); },
                              timeout));
    }

    // The headline of a check that could not download the version file at `versionFilePath`.
    QString FailureHeadline(const std::string& versionFilePath) {
        // Built from server.Url so the address, with its run-time port, matches the headline
        // character for character.
        return QString::fromStdString(
            "Could not download internet version file for Somnicue at " +
            server.Url(versionFilePath) +
            "\n\nYou can visit the web page and check for updates manually.");
    }

    TempDir dir;
    TestHttpServer server{Serve};
    AppFolders folders;
    UpdateCheckEnvironment environment;
    std::vector<std::string> opened;
    // Declared last, so it is destroyed first and its timer stops before the service's
    // collaborators go.
    ModalCloser closer;
};

}  // namespace

TEST_F(UpdateCheckServiceTest, ANewerVersionShowsOnlyTheNewEntries) {
    Publish("/new/version.txt");
    // Clicking the web page button before Done makes the opened address part of what is checked.
    closer.beforeDone = [](WhatsNewDialog& dialog) { dialog.VisitWebPageButton()->click(); };
    UpdateCheckService service(folders, environment);
    service.CheckForUpdates(kMenuUpdateSwitches);
    // CheckForUpdates has already returned with the progress window up, so the check goes on in
    // the background.
    ASSERT_NE(service.ProgressWindow(), nullptr);
    EXPECT_EQ(service.ProgressWindow()->labelText(), "Checking for updates…");
    EXPECT_EQ(service.ProgressWindow()->windowTitle(), "Somnicue Update Check");
    WaitForTheEnd(service);

    ASSERT_EQ(closer.dialogs.size(), 1u);
    const SeenDialog& seen = closer.dialogs[0];
    EXPECT_EQ(seen.caption, "Update Check for: Somnicue");
    EXPECT_EQ(seen.headline,
              "A new version of Somnicue is available (v1.03).\n\nYou can now visit the web page "
              "and download the latest update.");
    // The "@1.03" mark became "Version 1.03", the heading was kept, and the 1.02.01 and 1.01
    // entries were dropped.
    EXPECT_EQ(seen.body, "Somnicue changes\nVersion 1.03\n- three\n");
    EXPECT_TRUE(seen.whatsNewBox);
    EXPECT_TRUE(seen.webPageButton);
    EXPECT_FALSE(seen.updaterPageButton);
    EXPECT_EQ(opened, std::vector<std::string>{"http://somnicue.test/"});
    EXPECT_EQ(service.ProgressWindow(), nullptr);
    EXPECT_TRUE(closer.boxes.isEmpty());
}

TEST_F(UpdateCheckServiceTest, AStoppedServerGivesTheFailureHeadline) {
    Publish("/new/version.txt");
    // With the server stopped, the version file cannot be fetched.
    server.Stop();
    UpdateCheckService service(folders, environment);
    service.CheckForUpdates(kMenuUpdateSwitches);
    WaitForTheEnd(service);
    ASSERT_EQ(closer.dialogs.size(), 1u);
    EXPECT_EQ(closer.dialogs[0].headline, FailureHeadline("/new/version.txt"));
    EXPECT_FALSE(closer.dialogs[0].whatsNewBox);  // nothing was downloaded to show

    // The start-up check says nothing about a failure, and shows no window while it runs.
    service.CheckForUpdates(kStartupUpdateSwitches);
    EXPECT_EQ(service.ProgressWindow(), nullptr);
    WaitForTheEnd(service);
    // The count stays at one: the start-up check added no dialog.
    EXPECT_EQ(closer.dialogs.size(), 1u);
}

TEST_F(UpdateCheckServiceTest, AMissingDownloadModuleGivesTheFailureHeadline) {
    // The server answers; the downloader cannot be loaded, so nothing is downloaded.
    Publish("/same/version.txt");
    // The server would answer, but without the module no download happens, so the headline is the
    // download failure and no up-to-date box appears.
    std::filesystem::remove(dir.file(kDownloadModuleFile));
    UpdateCheckService service(folders, environment);
    service.CheckForUpdates(kMenuUpdateSwitches);
    WaitForTheEnd(service);
    ASSERT_EQ(closer.dialogs.size(), 1u);
    EXPECT_EQ(closer.dialogs[0].headline, FailureHeadline("/same/version.txt"));
    EXPECT_TRUE(closer.boxes.isEmpty());
}

TEST_F(UpdateCheckServiceTest, UpToDateIsShownOnlyForTheMenuCheck) {
    Publish("/same/version.txt");
    UpdateCheckService service(folders, environment);
    service.CheckForUpdates(kStartupUpdateSwitches);
    WaitForTheEnd(service);
    EXPECT_TRUE(closer.boxes.isEmpty());
    service.CheckForUpdates(kMenuUpdateSwitches);
    WaitForTheEnd(service);
    EXPECT_EQ(closer.boxes, QStringList{"Update Check for: Somnicue|Somnicue is up to date "
                                        "(v1.02.01).\n\n Update check complete."});
    EXPECT_TRUE(closer.dialogs.empty());

    // Escape and Ctrl+W close the box as OK does.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        closer.boxKey = key;
        service.CheckForUpdates(kMenuUpdateSwitches);
        WaitForTheEnd(service);
    }
    EXPECT_EQ(closer.boxes.size(), 3);
    EXPECT_EQ(closer.boxesLeftOpen, 0);
}

TEST_F(UpdateCheckServiceTest, CancelEndsAHangingCheckAndTheWindowStaysResponsive) {
    Publish("/hang/version.txt");
    UpdateCheckService service(folders, environment);  // the real 30 s limits
    service.CheckForUpdates(kMenuUpdateSwitches);
    QProgressDialog* progress = service.ProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());

    // The event loop keeps running while the server hangs.
    int ticks = 0;
    // The ticker counts only while the event loop runs. Twenty ticks at 10 ms prove the hanging
    // download does not block it.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 20; }));
    EXPECT_TRUE(service.IsChecking());

    // A second request while it runs starts nothing new.
    service.CheckForUpdates(kMenuUpdateSwitches);
    // One request in total shows the second call reached the server not at all.
    EXPECT_EQ(server.Requests().size(), 1u);

    // The first push button in the progress window is taken as its Cancel button.
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // The check counts as ended at once, before its worker has stopped.
    EXPECT_FALSE(service.IsChecking());
    EXPECT_EQ(service.ProgressWindow(), nullptr);
    // The download itself ends too, long before its own 10 s low-speed limit would end it.
    WaitForTheEnd(service, std::chrono::seconds(5));
    // Lets any queued outcome show, so the empty lists below mean none was shown at all.
    QApplication::processEvents();
    EXPECT_TRUE(closer.dialogs.empty());
    EXPECT_TRUE(closer.boxes.isEmpty());
}

TEST_F(UpdateCheckServiceTest, AnInstalledUpdaterTakesOverTheCheck) {
    Publish("/new/version.txt");
    const std::string bin = dir.file("bin/");
    std::filesystem::create_directories(bin);
    WriteFile(bin + "vekupdater", "#!/bin/sh\n");
    // owner_all makes the script executable, so the search along PATH accepts it.
    std::filesystem::permissions(bin + "vekupdater", std::filesystem::perms::owner_all);
    // The first folder does not exist, so the updater must be found in the second.
    environment.pathVariable = "/nonexistent:" + bin;
    std::vector<UpdaterLaunch> launches;
    // Returning true reports the updater as started; the launch is only recorded.
    environment.startUpdater = [&](const UpdaterLaunch& launch) {
        launches.push_back(launch);
        return true;
    };
    UpdateCheckService service(folders, environment);
    service.CheckForUpdates(kStartupUpdateSwitches);
    EXPECT_FALSE(service.IsChecking());
    ASSERT_EQ(launches.size(), 1u);
    std::string folder = dir.path();
    // Drops the trailing character of dir.path(); the launch uses the folder without it.
    folder.pop_back();
    EXPECT_EQ(launches[0].program, bin + "vekupdater");
    EXPECT_EQ(launches[0].workingFolder, folder);
    EXPECT_EQ(
        launches[0].arguments,
        (std::vector<std::string>{"-shownew", "-nothingexit", "-dontoffervekupdaterpage",
                                  "-silenterror", "-check", "-closexits", "-scandir=" + folder}));
    // The updater took over before any version file was asked for.
    EXPECT_TRUE(server.Requests().empty());
}

// The window manager's title bar holds the whole title: the window is wider than the title in a
// bold title font beside the title bar's icon and buttons (some four line heights).
TEST_F(UpdateCheckServiceTest, TheProgressWindowIsWideEnoughForItsTitle) {
    Publish("/hang/version.txt");
    UpdateCheckService service(folders, environment);
    service.CheckForUpdates(kMenuUpdateSwitches);
    QProgressDialog* progress = service.ProgressWindow();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress));
    QFont titleFont = progress->font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    // The extra four line heights stand for the title bar's icon and buttons.
    EXPECT_GE(progress->width(),
              metrics.horizontalAdvance(progress->windowTitle()) + 4 * metrics.height());
}

// Escape and Ctrl+W close the progress window as Cancel does: the check ends and shows nothing.
TEST_F(UpdateCheckServiceTest, EscapeAndCtrlWCancelTheCheck) {
    Publish("/hang/version.txt");
    UpdateCheckService service(folders, environment);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                              {Qt::Key_W, Qt::ControlModifier}};
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        service.CheckForUpdates(kMenuUpdateSwitches);
        // The QPointer turns null when the window is deleted, which the last check of each pass
        // waits for.
        QPointer<QProgressDialog> progress = service.ProgressWindow();
        ASSERT_NE(progress, nullptr);
        progress->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(progress));
        QTest::keyClick(progress, key, modifiers);
        EXPECT_FALSE(service.IsChecking());
        EXPECT_EQ(service.ProgressWindow(), nullptr);
        WaitForTheEnd(service, std::chrono::seconds(5));
        EXPECT_TRUE(WaitUntil([&] { return progress.isNull(); }));  // closed and deleted
    }
    QApplication::processEvents();
    EXPECT_TRUE(closer.dialogs.empty());
    EXPECT_TRUE(closer.boxes.isEmpty());
}

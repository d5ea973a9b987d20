/*
 * Tests the built-in update check end to end. A descriptor written into a temporary program folder
 * gives the installed version, the remote version file and the web page. A fake downloader serves
 * the published version and the what's-new text, and a recording presenter captures whichever
 * up-to-date box or what's-new dialog the check raises. Each test builds its inputs with the
 * fixture helpers, calls Run one or more times with menu or startup switches, and then counts or
 * inspects what the presenter received.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/update/builtin_update_check.h"
#include "core/update/update_switches.h"
#include "support/fake_downloader.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kVersionFile = "http://h/d/version.txt";

// Stores each call instead of showing it, so tests can count calls. A box is kept as one string:
// the caption and text joined by "|".
class RecordingPresenter : public UpdatePresenter {
public:
    void ShowUpToDateBox(const std::string& caption, const std::string& text) override {
        boxes.push_back(caption + "|" + text);
    }
    void ShowWhatsNewDialog(const WhatsNewDialogTexts& texts) override { dialogs.push_back(texts); }

    std::vector<std::string> boxes;
    std::vector<WhatsNewDialogTexts> dialogs;
};

class BuiltInUpdateCheck : public testing::Test {
protected:
    // Writes the descriptor under the program folder that Run passes to the check.
    void Descriptor(const std::string& text) { WriteFile(dir.file("Somnicue.vekupdate"), text); }
    void Published(const std::string& version) {
        // Wraps the version in the Program_Version tag that the version-file reader looks for.
        web.files[kVersionFile] = "<Program_Version>" + version + "</Program_Version>\n";
    }
    // The default title is the standard caption. Tests pass "" and "." to reach the paths where no
    // title is given.
    void Run(const std::string& switches, const std::string& title = "Update Check for: Somnicue") {
        RunBuiltInUpdateCheck({"Somnicue", dir.path(), title, switches}, web, ui);
    }
    // Fails the test unless there is exactly one dialog and no box. When there is no dialog it
    // returns a static empty value, so later checks fail instead of reading from an empty vector.
    const WhatsNewDialogTexts& OnlyDialog() {
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(ui.dialogs.size(), 1u);
        static const WhatsNewDialogTexts none;
        return ui.dialogs.empty() ? none : ui.dialogs.front();
    }

    TempDir dir;
    FakeDownloader web;
    RecordingPresenter ui;
};

}  // namespace

TEST_F(BuiltInUpdateCheck, UpToDateShowsTheBoxOnlyForTheMenuCheck) {
    Descriptor("<Version>1.02.01</Version>\n<VersionFileRemote>" + std::string(kVersionFile) +
               "</VersionFileRemote>\n<WebPage>http://h/</WebPage>");
    Published("1.02.01");
    Run(kMenuUpdateSwitches);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0],
              "Update Check for: Somnicue|Somnicue is up to date (v1.02.01).\r\n\r\n Update check "
              "complete.");
    // None of these three runs adds a box: the startup switches, an empty title and "." all stay
    // silent when the program is up to date.
    Run(kStartupUpdateSwitches);
    Run(kMenuUpdateSwitches, "");
    Run(kMenuUpdateSwitches, ".");
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.dialogs.empty());
}

const std::string kFallbackBody =
    "Please visit the Somnicue program web page for more information and to learn about the latest "
    "features.";

TEST_F(BuiltInUpdateCheck, NewerVersionShowsTheNewEntries) {
    Descriptor("<Version>1.02.01</Version>\n<VersionFileRemote>" + std::string(kVersionFile) +
               "</VersionFileRemote>\n<WebPage>http://h/</WebPage>");
    Published("1.03");
    // With 1.02.01 installed, only the text above the "@1.02.01" marker is kept. The "@1.03"
    // marker becomes the heading "Version 1.03" and every line end becomes CRLF, which gives the
    // body checked below.
    web.files["http://h/d/whatsnew.txt"] = "Changes\n@1.03\nthree\n@1.02.01\ntwo\n";
    Run(kStartupUpdateSwitches);
    const WhatsNewDialogTexts& d = OnlyDialog();
    EXPECT_EQ(d.caption, "Update Check for: Somnicue");
    EXPECT_EQ(d.headline,
              "A new version of Somnicue is available (v1.03).\r\n\r\nYou can now visit the web "
              "page and download the latest update.");
    EXPECT_EQ(d.body, "Changes\r\nVersion 1.03\r\nthree\r\n");
    EXPECT_TRUE(d.bodyIsWhatsNew);
    EXPECT_EQ(d.webPage, "http://h/");
    EXPECT_EQ(d.updaterPage, "");
    EXPECT_FALSE(d.checkFailed);
}

TEST_F(BuiltInUpdateCheck, FailuresAreSilencedOnlyBySilentError) {
    // The descriptor names no WebPage, so the failure headline also says that no web page is
    // known.
    Descriptor("<Version>1.0</Version><VersionFileRemote>http://h/gone</VersionFileRemote>");
    // The startup switches include -silenterror, which hides this download failure. The menu
    // switches do not.
    Run(kStartupUpdateSwitches);
    EXPECT_TRUE(ui.dialogs.empty());
    Run(kMenuUpdateSwitches, ".");  // no title: the standard one
    const WhatsNewDialogTexts& d = OnlyDialog();
    EXPECT_EQ(d.caption, "Update Check for: Somnicue");
    EXPECT_EQ(d.headline,
              "Could not download internet version file for Somnicue at http://h/gone\r\n\r\n"
              "Could not determine web page to check.");
    EXPECT_EQ(d.body, kFallbackBody);
    EXPECT_FALSE(d.bodyIsWhatsNew);  // nothing downloaded: no what's-new box
    EXPECT_TRUE(d.checkFailed);      // the dialog offers no download
}

// Here the installed 2.0 is newer than the published 1.9. The startup run is silent, and the menu
// run reports it.
TEST_F(BuiltInUpdateCheck, LocalNewerIsSilencedAtStartUp) {
    Descriptor("<Version>2.0</Version><VersionFileRemote>" + std::string(kVersionFile) +
               "</VersionFileRemote>\n<WebPage>http://h/</WebPage>");
    Published("1.9");
    Run(kStartupUpdateSwitches);
    EXPECT_TRUE(ui.dialogs.empty());
    Run(kMenuUpdateSwitches);
    EXPECT_EQ(OnlyDialog().headline,
              "You have a newer version of Somnicue (v2.0) than what's on the web (v1.9).\r\n\r\n"
              "You can visit the web page and check for updates manually.");
}

// With no descriptor nothing is requested from the web. The manual-check dialog still appears at
// startup.
TEST_F(BuiltInUpdateCheck, WithoutAWebCheckTheManualDialogShowsEvenAtStartUp) {
    // No descriptor at all: -silenterror does not cover this case.
    Run(kStartupUpdateSwitches);
    EXPECT_EQ(OnlyDialog().headline, "Could not determine web page to check.");
    EXPECT_EQ(OnlyDialog().body, kFallbackBody);
    EXPECT_FALSE(OnlyDialog().bodyIsWhatsNew);
    EXPECT_TRUE(web.requests.empty());

    // -nohelperweb skips the download even when the descriptor names a version file.
    ui.dialogs.clear();
    Descriptor("<WebPage>http://h/</WebPage><VersionFileRemote>" + std::string(kVersionFile) +
               "</VersionFileRemote>");
    // This descriptor names a web page, so the headline only invites a manual check.
    Run("-nohelperweb");
    EXPECT_EQ(OnlyDialog().headline, "You can visit the web page and check for updates manually.");
    EXPECT_TRUE(web.requests.empty());

    // Without a web check an empty title still ends silently.
    ui.dialogs.clear();
    Run("-nohelperweb", "");
    EXPECT_TRUE(ui.dialogs.empty());
}

TEST_F(BuiltInUpdateCheck, ADescriptorThatIsAFolderIsSkipped) {
    // A folder with the descriptor extension is not read, so the check behaves as if no descriptor
    // exists.
    std::filesystem::create_directory(dir.file("a.vekupdate"));
    Run(kMenuUpdateSwitches);
    EXPECT_EQ(OnlyDialog().headline, "Could not determine web page to check.");
}

// The Help menu's hand-offs: addresses, the help page, the volume mixer, the About text.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

#include "gui/desktop/desktop_help_links.h"
#include "gui/desktop/volume_mixer.h"
#include "gui/desktop/web_links.h"
#include "support/temp_dir.h"
#include "version.h"

namespace {

TEST(WebLinksTest, AddressesComeFromTheBuildsHostsWithTheirPathsAndKeys) {
    // The hosts and topic are the build's; the paths and query keys are fixed.
    EXPECT_EQ(ProgramPageAddress().toString(),
              SOMNICUE_WEB_HOST "/forum/index.php?topic=" SOMNICUE_FORUM_TOPIC);
    // The search words are fixed in the query, joined with a plus sign.
    EXPECT_EQ(LucidDreamingSearchAddress().toString(),
              SOMNICUE_SEARCH_HOST "/search?q=lucid+dreaming");
}

TEST(WebLinksTest, OnlyWebAddressesAreEverOpened) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://somnicue.org/x", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"/usr/bin/xterm", false},
        {"ftp://example.org/a", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        int calls = 0;
        // The opener counts its calls. A refused address must never reach it, not just be answered
        // false.
        const bool answer = OpenWebAddress(QUrl(c.address), [&](const QUrl&) {
            ++calls;
            return true;
        });
        EXPECT_EQ(answer, c.opened);
        EXPECT_EQ(calls, c.opened ? 1 : 0);
    }
}

// The cases give an order: pavucontrol, then pavucontrol-qt, then the desktop's own settings.
// gnome-control-center is used only when a desktop named in the list is GNOME, as in
// "ubuntu:GNOME", and systemsettings only on KDE, each with its own argument.
TEST(VolumeMixerTest, TheFirstInstalledMixerIsChosen) {
    const struct {
        QStringList installed;
        QString desktops;
        QString program;  // empty: none found
        QStringList arguments;
    } cases[] = {
        {{"pavucontrol", "pavucontrol-qt", "gnome-control-center"}, "GNOME", "pavucontrol", {}},
        {{"pavucontrol-qt", "gnome-control-center"}, "GNOME", "pavucontrol-qt", {}},
        {{"gnome-control-center"}, "ubuntu:GNOME", "gnome-control-center", {"sound"}},
        {{"systemsettings"}, "KDE", "systemsettings", {"kcm_pulseaudio"}},
        {{"gnome-control-center"}, "KDE", "", {}},
        {{"systemsettings"}, "", "", {}},
        {{}, "GNOME", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.join(',').toStdString() + " on " + c.desktops.toStdString());
        // The lookup returns a full path for an installed name and an empty string otherwise. The
        // chosen mixer's program is that path.
        const auto mixer = FindVolumeMixer(c.desktops, [&](const QString& name) {
            return c.installed.contains(name) ? "/usr/bin/" + name : QString();
        });
        if (c.program.isEmpty()) {
            EXPECT_FALSE(mixer.has_value());
            continue;
        }
        ASSERT_TRUE(mixer.has_value());
        EXPECT_EQ(mixer->program, "/usr/bin/" + c.program);
        EXPECT_EQ(mixer->arguments, c.arguments);
    }
}

// Make builds the help links with callbacks that record into this fixture's members. Every object
// it makes shares the same status, opened and started lists.
class HelpLinksTest : public testing::Test {
protected:
    DesktopHelpLinks Make(const QStringList& installed) {
        return DesktopHelpLinks(DesktopHelpLinks::Context{
            nullptr, QString::fromStdString(dir.path()),
            [this](const QString& text) { status = text; },
            [this](const QUrl& url) {
                opened << url.toString();
                // The opener answers with opens, so clearing opens makes every open fail, as on a
                // desktop with no opener.
                return opens;
            },
            [this](const QString& program, const QStringList& arguments) {
                // Each start is recorded as the program, a space, and the space-joined arguments.
                // A mixer with no arguments therefore leaves a trailing space.
                started << program + " " + arguments.join(' ');
                return true;
            },
            [installed](const QString& name) {
                return installed.contains(name) ? "/usr/bin/" + name : QString();
            },
            "GNOME"});
    }

    TempDir dir;
    bool opens = true;  // whether the desktop has an opener
    QString status;
    QStringList opened;
    QStringList started;
};

// The homepage and forum give the same address. Somnicue.html in the fixture's folder is looked
// for on each ShowHelpContents call, so writing it after construction makes the next call succeed.
TEST_F(HelpLinksTest, HomepageAndForumOpenTheSamePageAndHelpOpensTheShippedFile) {
    DesktopHelpLinks links = Make({});
    links.VisitHomepage();
    links.VisitForum();
    links.LearnMoreAboutLucidDreaming();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(opened[2], LucidDreamingSearchAddress().toString());

    // No help page: said on the status line, nothing opened.
    links.ShowHelpContents();
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(status.contains("Help file not found")) << status.toStdString();

    WriteFile(dir.file("Somnicue.html"), "<html></html>");
    links.ShowHelpContents();
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[3], "file://" + QString::fromStdString(dir.file("Somnicue.html")));
}

// The options dialog's Help: a browser cannot be handed a file's address with its section through
// the desktop's opener, so a forwarding page in the cache carries it.
TEST_F(HelpLinksTest, ASectionOfTheHelpOpensThroughAForwardingPage) {
    // The opened address is a local page in the cache. Its text must contain url=, then the help
    // file's address with #options, then a closing quote.
    WriteFile(dir.file("Somnicue.html"), "<html></html>");
    DesktopHelpLinks links = Make({});
    links.ShowHelpSection("options");
    ASSERT_EQ(opened.size(), 1);
    const QUrl forward(opened[0]);
    ASSERT_TRUE(forward.isLocalFile()) << opened[0].toStdString();
    const std::string page = ReadFile(forward.toLocalFile().toStdString());
    const std::string target =
        QUrl::fromLocalFile(QString::fromStdString(dir.file("Somnicue.html")))
            .toString()
            .toStdString() +
        "#options";
    EXPECT_NE(page.find("url=" + target + "\""), std::string::npos) << page;
    // A section that opens fine leaves the status line untouched.
    EXPECT_TRUE(status.isEmpty());
}

// Without a browser or help viewer the program says so, naming what to open by hand; the status
// line shows it elided with the whole text as its tool tip.
TEST_F(HelpLinksTest, WithoutAnOpenerTheStatusLineSaysWhatToOpenByHand) {
    // With opens false, all four actions must each put on the status line a sentence that names
    // the file path or web address to open by hand.
    WriteFile(dir.file("Somnicue.html"), "<html></html>");
    opens = false;
    DesktopHelpLinks links = Make({});
    const QString help = QString::fromStdString(dir.file("Somnicue.html"));
    const struct {
        const char* name;
        std::function<void()> act;
        QString named;
    } cases[] = {
        {"help", [&] { links.ShowHelpContents(); }, help},
        {"options help", [&] { links.ShowHelpSection("options"); }, help},
        {"home page", [&] { links.VisitHomepage(); }, ProgramPageAddress().toString()},
        {"learn more", [&] { links.LearnMoreAboutLucidDreaming(); },
         LucidDreamingSearchAddress().toString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status is cleared before each case, so a message left by an earlier case cannot pass
        // for this one.
        status.clear();
        c.act();
        EXPECT_EQ(status,
                  "No web browser or help viewer is set up: open " + c.named + " yourself.");
    }
}

TEST_F(HelpLinksTest, TheMixerStartsOrTheStatusLineNamesThePackageToInstall) {
    // pavucontrol is not installed here, so pavucontrol-qt, the next in order, is started with no
    // arguments, and the status stays empty.
    Make({"pavucontrol-qt", "gnome-control-center"}).OpenVolumeMixer();
    EXPECT_EQ(started, QStringList{"/usr/bin/pavucontrol-qt "});
    EXPECT_TRUE(status.isEmpty());

    Make({}).OpenVolumeMixer();
    // With nothing installed, nothing more is started and the status names the package pavucontrol
    // to install.
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(status.contains("install the package pavucontrol")) << status.toStdString();
}

TEST(AboutTest, TheAboutBoxNamesTheProgramItsVersionAndWhatItRunsOn) {
    const QString text = AboutText();
    // Only the major version is checked. The Qt part must be the version qVersion reports at run
    // time.
    EXPECT_TRUE(text.contains("Somnicue 1.")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("Qt ") + qVersion())) << text.toStdString();
    EXPECT_TRUE(text.contains("GStreamer 1.")) << text.toStdString();
}

}  // namespace

// The Help menu's hand-offs: addresses, the help page, the volume mixer, the About text.
#include <gtest/gtest.h>

#include <QCoreApplication>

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
        const bool answer = OpenWebAddress(QUrl(c.address), [&](const QUrl&) {
            ++calls;
            return true;
        });
        EXPECT_EQ(answer, c.opened);
        EXPECT_EQ(calls, c.opened ? 1 : 0);
    }
}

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

class HelpLinksTest : public testing::Test {
protected:
    DesktopHelpLinks Make(const QStringList& installed) {
        return DesktopHelpLinks(DesktopHelpLinks::Context{
            nullptr, QString::fromStdString(dir.path()),
            [this](const QString& text) { status = text; },
            [this](const QUrl& url) {
                opened << url.toString();
                return true;
            },
            [this](const QString& program, const QStringList& arguments) {
                started << program + " " + arguments.join(' ');
                return true;
            },
            [installed](const QString& name) {
                return installed.contains(name) ? "/usr/bin/" + name : QString();
            },
            "GNOME"});
    }

    TempDir dir;
    QString status;
    QStringList opened;
    QStringList started;
};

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

TEST_F(HelpLinksTest, TheMixerStartsOrTheStatusLineNamesThePackageToInstall) {
    Make({"pavucontrol-qt", "gnome-control-center"}).OpenVolumeMixer();
    EXPECT_EQ(started, QStringList{"/usr/bin/pavucontrol-qt "});
    EXPECT_TRUE(status.isEmpty());

    Make({}).OpenVolumeMixer();
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(status.contains("install the package pavucontrol")) << status.toStdString();
}

TEST(AboutTest, TheAboutBoxNamesTheProgramItsVersionAndWhatItRunsOn) {
    const QString text = AboutText();
    EXPECT_TRUE(text.contains("Somnicue 1.")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("Qt ") + qVersion())) << text.toStdString();
    EXPECT_TRUE(text.contains("GStreamer 1.")) << text.toStdString();
}

}  // namespace

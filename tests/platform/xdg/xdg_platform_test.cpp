/*
 * Checks the XDG side of the platform layer: reading user-dirs.dirs text, the special folders
 * taken from HOME and the XDG variables, the Exec value of a desktop entry, and the login
 * autostart entry that SettingsManager writes and removes. Tests that change the environment use
 * XdgTest, which saves each variable it touches and restores it afterwards, so no test leaks
 * settings into the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/config/folder_paths.h"
#include "core/config/settings_manager.h"
#include "core/util/file_checks.h"
#include "platform/xdg/xdg_autostart_entry.h"
#include "platform/xdg/xdg_system_paths.h"
#include "support/settings_fakes.h"
#include "support/temp_dir.h"

namespace {

// Points HOME and XDG_CONFIG_HOME at a fresh folder for one test and puts them back afterwards.
class XdgTest : public testing::Test {
protected:
    XdgTest() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, so the destructor unsets it again instead of
            // setting it to an empty value.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", (home.path() + "me").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "me/.config").c_str(), 1);
        // Cleared so the documents and data folders come from HOME and the files, not from the
        // caller's environment.
        unsetenv("XDG_DOCUMENTS_DIR");
        unsetenv("XDG_DATA_HOME");
    }
    ~XdgTest() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

    // Every variable a test changes must be listed here, including SOMNICUE_COMMON_DATA_DIR; one
    // left out would stay changed after the test.
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR",
                                             "XDG_DATA_HOME", "SOMNICUE_COMMON_DATA_DIR"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    TempDir home;
};

}  // namespace

TEST(UserDirsValue, ReadsTheXdgUserDirsFile) {
    const std::string file =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "XDG_PICTURES_DIR=\"/srv/pictures/\"\n"
        "XDG_MUSIC_DIR=\"relative/music\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/My \\\"Videos\\\"\"\n"
        "XDG_TEMPLATES_DIR=$HOME/unquoted\n";
    // Only quoted values starting with $HOME or / count: "$HOME/Dokumente" gives
    // /home/me/Dokumente, a trailing slash is dropped and escaped quotes are unescaped. A relative
    // path, an unquoted value or a missing key each give "".
    const std::pair<const char*, const char*> cases[] = {
        {"XDG_DOCUMENTS_DIR", "/home/me/Dokumente"},
        {"XDG_PICTURES_DIR", "/srv/pictures"},
        {"XDG_MUSIC_DIR", ""},
        {"XDG_VIDEOS_DIR", "/home/me/My \"Videos\""},
        {"XDG_TEMPLATES_DIR", ""},
        {"XDG_DOWNLOAD_DIR", ""},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(UserDirsValue(file, key, "/home/me"), expected) << key;
    }
}

TEST_F(XdgTest, SpecialFoldersFollowTheXdgSettings) {
    const XdgSystemPaths paths;
    const std::string me = home.path() + "me";
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::Personal), me + "/Documents");
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::AppData), me + "/.config");
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::Profile), me);
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::StartMenu), me + "/.local/share/applications");
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::LocalAppData), me + "/.local/share");
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::Drives), "");
    setenv("SOMNICUE_COMMON_DATA_DIR", "/srv/shared", 1);
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::CommonAppData), "/srv/shared");
    unsetenv("SOMNICUE_COMMON_DATA_DIR");
    // Without the variable, CommonAppData falls back to /var/lib.
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::CommonAppData), "/var/lib");

    CreateFolderPath(me + "/.config");
    // The user-dirs file now names the documents folder and takes the place of the default
    // Documents.
    WriteFile(me + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::Personal), me + "/Docs");
    // The environment variable wins over the file, and its trailing slash is dropped.
    setenv("XDG_DOCUMENTS_DIR", "/elsewhere/docs/", 1);
    EXPECT_EQ(paths.ShellFolderPath(ShellFolder::Personal), "/elsewhere/docs");

    const std::string executable = paths.ExecutablePath();
    EXPECT_EQ(executable.front(), '/');
    EXPECT_TRUE(FileExists(executable));
    EXPECT_NE(executable.find("xdg_tests"), std::string::npos);
}

TEST(DesktopExecValue, QuotesThePathAsOneArgument) {
    // The path is wrapped in double quotes. Each $, ` and " gets two backslashes before it, a
    // backslash becomes four and % becomes %%, so /50%/somnicue gives "/50%%/somnicue". An empty
    // path stays empty, without quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/somnicue/somnicue", "\"/opt/somnicue/somnicue\""},
        {"/home/me/My Apps/somnicue", "\"/home/me/My Apps/somnicue\""},
        {"/a$b/`c`/\"d\"/somnicue", "\"/a\\\\$b/\\\\`c\\\\`/\\\\\"d\\\\\"/somnicue\""},
        {"/50%/somnicue", "\"/50%%/somnicue\""},
        {"/back\\slash", "\"/back\\\\\\\\slash\""},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(DesktopExecValue(path), expected) << path;
    }
}

TEST_F(XdgTest, AutostartEntryWrittenWhenCheckedAndRemovedWhenNot) {
    XdgAutostartEntry entry;
    const std::string path = home.path() + "me/.config/autostart/Somnicue.desktop";
    EXPECT_EQ(entry.EntryPath(), path);

    // Through ApplySettings, as the program does it.
    Settings settings;
    AppFolders folders;
    FakeMessages messages;
    // The last argument is the program path that goes on the Exec line, quoted there because it
    // holds a space.
    SettingsManager manager(settings, folders, messages, entry, "/opt/My Apps/somnicue");
    settings.SetBool(kStartAtLogin, true);
    manager.ApplySettings(kPlaceFloating);
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Somnicue\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/somnicue\"\n"), std::string::npos);

    settings.SetBool(kStartAtLogin, false);
    manager.ApplySettings(kPlaceFloating);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(entry.Remove());  // nothing left to remove is fine

    // Without XDG_CONFIG_HOME the entry goes below ~/.config.
    unsetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset, the fallback HOME/.config gives the same place the fixture's
    // variable named.
    EXPECT_EQ(entry.EntryPath(), home.path() + "me/.config/autostart/Somnicue.desktop");
}

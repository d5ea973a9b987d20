#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "core/config/folder_paths.h"
#include "core/config/placeholders.h"
#include "support/fake_system_paths.h"
#include "support/temp_dir.h"

namespace {

FakeSystemPaths Paths() {
    FakeSystemPaths paths;
    paths.executable = "/opt/somnicue/somnicue";
    paths.folders[ShellFolder::Personal] = "/home/u/Documents";
    paths.folders[ShellFolder::ProgramFiles] = "/opt";
    paths.folders[ShellFolder::Profile] = "/home/u";
    return paths;
}

struct Case {
    const char* text;
    const char* expected;
};

}  // namespace

TEST(Placeholders, BothStagesInTheirFixedOrder) {
    const FakeSystemPaths paths = Paths();
    const Case cases[] = {
        {"%MYDOCUMENTS%/Larkspan/Somnicue/", "/home/u/Documents/Larkspan/Somnicue/"},
        {"%MyDocuments%/x", "/home/u/Documents/x"},
        // Lower case is no first-stage name; the second stage meets an unknown token and stops.
        {"%mydocuments%/x", "%mydocuments%/x"},
        {"%APPDIR%/Data", "/opt/somnicue/Data"},
        {"%APPDRIVE%", "/"},
        {"%ProgramFiles%/x", "/opt/x"},
        // An unknown token shields every token behind it from the second stage...
        {"%FOO%/%APPDIR%", "%FOO%/%APPDIR%"},
        // ...but not from the first, which runs before it over the whole text.
        {"%FOO%/%MYDOCUMENTS%", "%FOO%//home/u/Documents"},
        {"%MYDOCUMENTS%%APPDIR%", "/home/u/Documents/opt/somnicue"},
        {"%Drives%x", "x"},
        {"%Favorites%/x", "/x"},
        // No application-data folder: the documents folder stands in.
        {"%APPDATA%/y", "/home/u/Documents/y"},
        {"%COMMONAPPDATA%", "/home/u/Documents"},
        {"%PROFILE%", "/home/u"},
        {"50%", "50%"},
        {"no placeholder", "no placeholder"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceEnvironmentPlaceholders(text, paths);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(Placeholders, EnvironmentEntriesAndTheirLimit) {
    const FakeSystemPaths paths = Paths();
    setenv("SystemRoot", "/sysroot", 1);
    unsetenv("WinDir");
    std::string text = "%SystemRoot%|%WinDir%|";
    ReplaceEnvironmentPlaceholders(text, paths);
    EXPECT_EQ(text, "/sysroot||");

    // A value that would not fit the 2022 characters counts as missing.
    setenv("SystemRoot", std::string(2023, 'a').c_str(), 1);
    text = "%SystemRoot%x";
    ReplaceEnvironmentPlaceholders(text, paths);
    EXPECT_EQ(text, "x");
    unsetenv("SystemRoot");
}

TEST(Placeholders, SecondStageStopsAfter26Replacements) {
    // A program folder whose name holds %APPDIR% brings the token back with every replacement.
    FakeSystemPaths paths = Paths();
    paths.executable = "/a%APPDIR%b/somnicue";
    std::string text = "%APPDIR%";
    ReplaceSpecialFolderPlaceholders(text, paths);
    std::string expected;
    for (int i = 0; i < 26; ++i) {
        expected += "/a";
    }
    expected += "%APPDIR%" + std::string(26, 'b');
    EXPECT_EQ(text, expected);
}

TEST(ExpandPathText, EnvironmentFirstThenPlaceholders) {
    const FakeSystemPaths paths = Paths();
    setenv("SOMNICUE_TEST_BASE", "/base", 1);
    unsetenv("SOMNICUE_TEST_UNSET");
    EXPECT_EQ(ExpandPathText("%SOMNICUE_TEST_BASE%/x", paths), "/base/x");
    EXPECT_EQ(ExpandPathText("%SOMNICUE_TEST_UNSET%/x", paths), "%SOMNICUE_TEST_UNSET%/x");
    EXPECT_EQ(ExpandPathText("%SOMNICUE_TEST_UNSET%%SOMNICUE_TEST_BASE%", paths),
              "%SOMNICUE_TEST_UNSET%/base");
    // An environment variable of the same name is expanded before the program's placeholder.
    setenv("MYDOCUMENTS", "/from/env", 1);
    EXPECT_EQ(ExpandPathText("%MYDOCUMENTS%", paths), "/from/env");
    unsetenv("MYDOCUMENTS");
    EXPECT_EQ(ExpandPathText("%MYDOCUMENTS%", paths), "/home/u/Documents");
    // Values are not rescanned by the environment stage, but the placeholders see them.
    setenv("SOMNICUE_TEST_BASE", "%SOMNICUE_TEST_BASE%", 1);
    EXPECT_EQ(ExpandPathText("%SOMNICUE_TEST_BASE%", paths), "%SOMNICUE_TEST_BASE%");
    setenv("SOMNICUE_TEST_BASE", "%APPDIR%", 1);
    EXPECT_EQ(ExpandPathText("%SOMNICUE_TEST_BASE%/x", paths), "/opt/somnicue/x");
    unsetenv("SOMNICUE_TEST_BASE");
    EXPECT_EQ(ExpandPathText("100% sure", paths), "100% sure");
}

TEST(FolderPaths, ProgramFolderAndTrailingSlash) {
    const FakeSystemPaths paths = Paths();
    EXPECT_EQ(ProgramFolder("", paths), "/opt/somnicue/");
    EXPECT_EQ(ProgramFolder("Sounds", paths), "/opt/somnicue/Sounds/");
    EXPECT_EQ(ProgramFolder("", FakeSystemPaths{}), "");

    const Case cases[] = {{"", ""}, {"/x", "/x/"}, {"/x/", "/x/"}, {"x", "x/"}};
    for (const Case& c : cases) {
        std::string path = c.text;
        EnsureTrailingSlash(path);
        EXPECT_EQ(path, c.expected) << c.text;
    }
}

TEST(FolderPaths, CreateFolderPathMakesEveryLevel) {
    TempDir dir;
    EXPECT_TRUE(CreateFolderPath(dir.path() + "a//b/"));
    EXPECT_TRUE(FolderExists(dir.path() + "a"));
    EXPECT_TRUE(FolderExists(dir.path() + "a/b/"));
    EXPECT_TRUE(CreateFolderPath(dir.path() + "a/b"));  // already there

    WriteFile(dir.file("file"), "x");
    EXPECT_FALSE(FolderExists(dir.file("file")));
    EXPECT_FALSE(CreateFolderPath(dir.path() + "file/sub/"));
    EXPECT_FALSE(FolderExists(dir.path() + "missing"));
    EXPECT_FALSE(FolderExists(""));
}

TEST(FolderPaths, CreateFolderPathResolvesRelativePathsAgainstTheCurrentFolder) {
    TempDir dir;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_TRUE(CreateFolderPath("rel/sub/"));
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_TRUE(FolderExists(dir.path() + "rel/sub"));
}

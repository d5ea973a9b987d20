/*
 * Tests the start-up folder set-up, settings-file naming and two folder helpers against a
 * temporary folder. The fixture points fake system paths at a program folder that holds the
 * executable and at a documents folder that does not exist yet. It restores the working directory
 * afterwards, because the set-up moves it beside the program.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/config/app_folders.h"
#include "core/config/folder_paths.h"
#include "core/util/file_checks.h"
#include "support/fake_system_paths.h"
#include "support/temp_dir.h"

namespace {

// A temporary program folder and documents folder; set-up runs against them.
class AppFoldersTest : public testing::Test {
protected:
    AppFoldersTest() {
        // program ends in '/' and documents does not, which matches how the set-up reports
        // programFolder and places its data folder below documents.
        program = dir.path() + "program/";
        documents = dir.path() + "Documents";
        CreateFolderPath(program);
        paths.executable = program + "somnicue";
        paths.folders[ShellFolder::Personal] = documents;
        char cwd[4096];
        // If getcwd fails, previousFolder stays empty and the destructor's chdir reports a
        // failure.
        if (getcwd(cwd, sizeof cwd) != nullptr) {
            previousFolder = cwd;
        }
    }
    // The destructor body runs before dir is destroyed, so the working directory leaves the
    // temporary folder before that folder is deleted.
    ~AppFoldersTest() override {
        if (chdir(previousFolder.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << previousFolder;
        }
    }

    TempDir dir;
    std::string program;
    std::string documents;
    std::string previousFolder;
    FakeSystemPaths paths;
};

}  // namespace

TEST_F(AppFoldersTest, FirstRunCreatesTheDataFolderAndSeedsItFromTheSample) {
    WriteFile(program + "Somnicue_sample.ini", "[OptionsForm.rsPropSaver]\n; sample\n");
    AppFolders folders;
    SetUpApplicationFolders(folders, paths);

    // With no ConfigDir.ini the data folder goes below documents. The set-up creates it and copies
    // the sample in as the settings file.
    const std::string data = documents + "/Larkspan/Somnicue/";
    EXPECT_EQ(folders.programName, "Somnicue");
    EXPECT_EQ(folders.programFolder, program);
    EXPECT_EQ(folders.dataFolder, data);
    EXPECT_FALSE(folders.portableMode);
    EXPECT_EQ(folders.settingsFolder, data + "Settings");
    EXPECT_EQ(folders.programSoundsFolder, program + "Sounds");
    EXPECT_EQ(folders.dataSoundsFolder, data + "Sounds");
    EXPECT_EQ(folders.settingsFile, data + "Somnicue.ini");
    EXPECT_EQ(ReadFile(data + "Somnicue.ini"), "[OptionsForm.rsPropSaver]\n; sample\n");
    for (const char* sub : {"Settings", "Sounds/Chimes", "Sounds/Messages"}) {
        EXPECT_TRUE(FolderExists(data + sub)) << sub;
    }
    // Relative paths resolve beside the program from now on.
    EXPECT_TRUE(FileExists("Somnicue_sample.ini"));
}

// The full settings file beside the program is chosen over the sample. A second set-up leaves the
// copied and since edited file alone.
TEST_F(AppFoldersTest, SeedsNeverOverwriteAndTheFullSettingsFileWins) {
    WriteFile(program + "Somnicue.ini", "full");
    WriteFile(program + "Somnicue_sample.ini", "sample");
    AppFolders folders;
    SetUpApplicationFolders(folders, paths);
    EXPECT_EQ(ReadFile(folders.settingsFile), "full");

    WriteFile(folders.settingsFile, "the user's own");
    SetUpApplicationFolders(folders, paths);
    EXPECT_EQ(ReadFile(folders.settingsFile), "the user's own");
}

TEST_F(AppFoldersTest, PortableUseSeedsTheProgramFolderFromTheSampleOnly) {
    // ConfigDir.ini with PORTABLE=true makes the program folder the data folder, so documents is
    // never created.
    WriteFile(program + "ConfigDir.ini", "PORTABLE=true\n");
    WriteFile(program + "Somnicue_sample.ini", "sample");
    AppFolders folders;
    SetUpApplicationFolders(folders, paths);
    EXPECT_TRUE(folders.portableMode);
    EXPECT_EQ(folders.dataFolder, program);
    EXPECT_EQ(ReadFile(program + "Somnicue.ini"), "sample");
    EXPECT_TRUE(FolderExists(program + "Sounds/Chimes"));
    EXPECT_FALSE(FolderExists(documents));
}

TEST_F(AppFoldersTest, CopyFileToFolderIfMissing) {
    const std::string target = dir.path() + "new/target";
    // Nothing to copy is no failure, and creates nothing.
    EXPECT_TRUE(CopyFileToFolderIfMissing("absent.ini", target, paths));
    EXPECT_FALSE(FolderExists(target));

    WriteFile(program + "seed.ini", "seed");
    EXPECT_TRUE(CopyFileToFolderIfMissing("seed.ini", target, paths));
    EXPECT_EQ(ReadFile(target + "/seed.ini"), "seed");
    // Using the source folder as the target still reports success.
    EXPECT_TRUE(CopyFileToFolderIfMissing("seed.ini", program, paths));  // same folder

    WriteFile(dir.file("blocker"), "x");
    // A regular file in the target path makes folder creation fail, which comes back as false.
    EXPECT_FALSE(CopyFileToFolderIfMissing("seed.ini", dir.path() + "blocker/sub", paths));
}

TEST(SetSettingsFile, ReplacesTheExtensionOfTheFileName) {
    // Only a dot in the file name itself counts as an extension, so my.dir/backup gains .ini.
    // Blanks around the path are trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/my.backup.txt", "/x/my.backup.ini"},
        {"/x/backup", "/x/backup.ini"},
        {"/x/backup.ini", "/x/backup.ini"},
        {"/x/my.dir/backup", "/x/my.dir/backup.ini"},
        {"  /x/a.txt ", "/x/a.ini"},
    };
    AppFolders folders;
    for (const auto& [path, expected] : cases) {
        SetSettingsFile(folders, path);
        EXPECT_EQ(folders.settingsFile, expected) << path;
    }
    // UseDefaultSettingsFile joins the data folder, with its trailing slash, to the default file
    // name.
    folders.dataFolder = "/data/";
    UseDefaultSettingsFile(folders);
    EXPECT_EQ(folders.settingsFile, "/data/Somnicue.ini");
}

TEST(EnsureSubfolder, CreatesParentsAndReportsFailure) {
    TempDir dir;
    EXPECT_TRUE(EnsureSubfolder("c", dir.path() + "a/b"));
    EXPECT_TRUE(FolderExists(dir.path() + "a/b/c"));
    // A parent given with a trailing slash gives the same result. A parent that is a regular file
    // fails.
    EXPECT_TRUE(EnsureSubfolder("c", dir.path() + "a/b/"));
    WriteFile(dir.file("f"), "x");
    EXPECT_FALSE(EnsureSubfolder("c", dir.file("f")));
}

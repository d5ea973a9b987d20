/*
 * Tests handing the update check over to an external updater, using real files in a temporary
 * folder and fake shell folders. FindUpdaterExe searches the program folder and a PATH-style list
 * for executable candidates in name order. FindUpdateDescriptor finds the descriptor by its exact
 * extension. MakeUpdaterLaunch and WithCheckSwitches build the updater's arguments and working
 * folder. WriteUpdaterRedirectFileAtSetUp records the program folder in the user's local data
 * folder, and writes nothing in portable mode.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "core/update/update_switches.h"
#include "core/update/updater_handoff.h"
#include "support/fake_system_paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders and gives the owner full permissions, because the finder only
// counts executable files.
void MakeExecutable(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
}

}  // namespace

TEST(FindUpdaterExe, FirstNameWinsInEitherPlaceThenTheSecondName) {
    TempDir dir;
    const std::string program = dir.file("program/");
    const std::string bin = dir.file("bin/");
    // The relative entry, the empty entry and the missing folder give nothing, so bin is the only
    // search folder that counts.
    const std::string path = "relative:" + bin + "::/nonexistent";
    fs::create_directories(program);
    EXPECT_EQ(FindUpdaterExe(program, path), "");

    // The candidate names are tried in order: VekUppdater, VekUppdater.exe, vekupdater,
    // vekupdater.exe. Each name is looked for beside the program before the path is searched, so
    // each step below finds an earlier name.
    MakeExecutable(bin + "vekupdater.exe");
    EXPECT_EQ(FindUpdaterExe(program, path), bin + "vekupdater.exe");
    MakeExecutable(bin + "vekupdater");
    EXPECT_EQ(FindUpdaterExe(program, path), bin + "vekupdater");
    // The first name beside the program beats the second name on the path.
    MakeExecutable(program + "VekUppdater.exe");
    EXPECT_EQ(FindUpdaterExe(program, path), program + "VekUppdater.exe");
    // VekUppdater on the path beats VekUppdater.exe beside the program, because name order comes
    // before place.
    MakeExecutable(bin + "VekUppdater");
    EXPECT_EQ(FindUpdaterExe(program, path), bin + "VekUppdater");
}

TEST(FindUpdaterExe, OnlyExecutableFilesCount) {
    TempDir dir;
    WriteFile(dir.file("VekUppdater"), "not executable");
    // Neither a file without execute permission nor a folder with a candidate name is accepted.
    fs::permissions(dir.file("VekUppdater"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir.file("vekupdater"));
    EXPECT_EQ(FindUpdaterExe(dir.path(), ""), "");
}

TEST(FindUpdateDescriptor, SkipsFoldersAndOtherNames) {
    TempDir dir;
    fs::create_directory(dir.file("folder.vekupdate"));
    WriteFile(dir.file("Somnicue.vekupdate.bak"), "");
    EXPECT_EQ(FindUpdateDescriptor(dir.path()), "");
    WriteFile(dir.file("Somnicue.vekupdate"), "");
    EXPECT_EQ(FindUpdateDescriptor(dir.path()), dir.file("Somnicue.vekupdate"));
    // A folder that does not exist gives an empty result rather than an error.
    EXPECT_EQ(FindUpdateDescriptor(dir.file("missing")), "");
}

TEST(UpdaterLaunch, ArgumentsAndWorkingFolder) {
    // The working folder and the -scandir value lose their trailing separator. The switch string
    // is split into arguments, followed by -check, -closexits and -scandir.
    const UpdaterLaunch menu =
        MakeUpdaterLaunch("/u/VekUppdater", "/opt/my apps/", kMenuUpdateSwitches);
    EXPECT_EQ(menu.program, "/u/VekUppdater");
    EXPECT_EQ(menu.workingFolder, "/opt/my apps");
    EXPECT_EQ(menu.arguments,
              (std::vector<std::string>{"-show", "-check", "-closexits", "-scandir=/opt/my apps"}));
    const UpdaterLaunch startup = MakeUpdaterLaunch("/u/x", "/p/", kStartupUpdateSwitches);
    EXPECT_EQ(startup.arguments,
              (std::vector<std::string>{"-shownew", "-nothingexit", "-dontoffervekupdaterpage",
                                        "-silenterror", "-check", "-closexits", "-scandir=/p"}));
    // The string form quotes the -scandir argument and adds no leading space when the switches are
    // empty.
    EXPECT_EQ(WithCheckSwitches("-show", "/p/"), "-show -check -closexits \"-scandir=/p\"");
    EXPECT_EQ(WithCheckSwitches("", "/p/"), "-check -closexits \"-scandir=/p\"");
}

TEST(UpdaterRedirectFile, HoldsTheProgramFolderAndIsNotWrittenWhenPortable) {
    TempDir dir;
    FakeSystemPaths paths;
    paths.folders[ShellFolder::CommonAppData] = dir.file("common");
    paths.folders[ShellFolder::LocalAppData] = dir.file("data");
    AppFolders folders;
    folders.programFolder = "/opt/somnicue/";
    // In the user's data folder, never in the folder all users share.
    const std::string file =
        dir.file("data/Larkspan/VekUpdater/RedirectFiles/Somnicue.vekupdateredirect");

    // In portable mode the function returns false and creates no file.
    folders.portableMode = true;
    EXPECT_FALSE(WriteUpdaterRedirectFileAtSetUp(folders, paths));
    EXPECT_FALSE(fs::exists(file));

    folders.portableMode = false;
    EXPECT_TRUE(WriteUpdaterRedirectFileAtSetUp(folders, paths));
    EXPECT_EQ(ReadFile(file), "/opt/somnicue");
    // The next start finds it right and leaves it: the same file, not a new one renamed over it.
    const auto inode = [&] {
        struct stat status {};
        stat(file.c_str(), &status);
        return status.st_ino;
    };
    const ino_t written = inode();
    EXPECT_TRUE(WriteUpdaterRedirectFileAtSetUp(folders, paths));
    EXPECT_EQ(inode(), written);
    folders.programFolder = "/elsewhere/";
    EXPECT_TRUE(WriteUpdaterRedirectFileAtSetUp(folders, paths));
    EXPECT_EQ(ReadFile(file), "/elsewhere");
    EXPECT_FALSE(fs::exists(dir.file("common")));

    // A place that cannot be made fails quietly.
    WriteFile(dir.file("blocker"), "");
    paths.folders[ShellFolder::LocalAppData] = dir.file("blocker");
    EXPECT_FALSE(WriteUpdaterRedirectFileAtSetUp(folders, paths));
    // No data folder at all: nothing is written anywhere.
    paths.folders.erase(ShellFolder::LocalAppData);
    EXPECT_FALSE(WriteUpdaterRedirectFileAtSetUp(folders, paths));
    EXPECT_FALSE(fs::exists(dir.file("common")));
}

/*
 * Tests the sound folder scan and the KoConfigEntryManager walk beneath it on real files in a
 * temporary folder. They cover which files and folders are listed, entry names and their order,
 * folder lists, filters, symbolic links, unreadable folders, time limits, and very deep or very
 * wide trees. Names and Sorted turn a manager's entries into plain strings, so a test can check
 * either the order or just the set.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "sound/config_manager.h"
#include "sound/sound_folder_scan.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, so one call can lay down a nested tree.
void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, "mp3");
}

// Names in the manager's own order, which some tests check directly.
std::vector<std::string> Names(const KoConfigEntryManager& manager) {
    std::vector<std::string> names;
    for (int i = 0; i < manager.EntryCount(); ++i) {
        names.push_back(manager.EntryAt(i)->name);
    }
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Gives -1 for a missing name, which never equals a found index plus one, so an order check still
// fails.
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

class SoundFolderScanTest : public testing::Test {
protected:
    std::string Program(const std::string& rest) { return dir.file("program/Sounds/" + rest); }
    std::string Data(const std::string& rest) { return dir.file("data/Sounds/" + rest); }
    // Scans the Chimes folder below both the program root and the data root.
    void ScanChimes() { ScanSoundFolder(chimes, "Chimes", Program(""), Data("")); }

    TempDir dir;
    KoConfigEntryManager chimes;
};

// Only these exact spellings are set aside, at any depth (soft/Junk is skipped too). Other
// spellings such as disabled, jUnk or Older are kept.
TEST_F(SoundFolderScanTest, SkipsOnlyTheExactSetAsideFolderNames) {
    for (const char* folder : {"Junk", "JUNK", "junk", "Old", "OLD", "old", "Disabled"}) {
        Touch(Program("Chimes/") + folder + "/skipped.mp3");
    }
    for (const char* folder : {"disabled", "Archive", ".hidden", "jUnk", "Older"}) {
        Touch(Program("Chimes/") + folder + "/kept.mp3");
    }
    Touch(Program("Chimes/soft/bell.mp3"));
    Touch(Program("Chimes/soft/Junk/deeper.mp3"));
    ScanChimes();
    // ".hidden/kept" is named "" (the name ends at the first dot after the sound folder).
    EXPECT_EQ(Sorted(Names(chimes)), Sorted({"disabled/kept", "Archive/kept", "", "jUnk/kept",
                                             "Older/kept", "soft/bell"}));
}

// Only files ending in .mp3, in any letter case, are found. A file named just mp3 and a folder
// named folder.mp3 are not; .mp3 itself is found with the name "".
TEST_F(SoundFolderScanTest, FindsMp3FilesOnlyWhateverTheirLetterCase) {
    Touch(Program("Chimes/loud.MP3"));
    Touch(Program("Chimes/soft.mp3"));
    Touch(Program("Chimes/.mp3"));
    Touch(Program("Chimes/notes.txt"));
    Touch(Program("Chimes/mp3"));
    fs::create_directories(Program("Chimes/folder.mp3"));
    ScanChimes();
    EXPECT_EQ(Sorted(Names(chimes)), Sorted({"loud", "soft", ""}));
    for (int i = 0; i < chimes.EntryCount(); ++i) {
        EXPECT_TRUE(chimes.EntryAt(i)->enabled);
        // Each entry carries the file's own write time, read during the scan.
        EXPECT_GT(chimes.EntryAt(i)->LastWritten(), 0);
        EXPECT_EQ(chimes.EntryAt(i)->LastWritten(), ReadFileTime(chimes.EntryAt(i)->path));
    }
}

// Program entries come first, so the program x is entry 0. The data copy with the same name is
// still listed but marked duplicate; y has no twin and is not marked.
TEST_F(SoundFolderScanTest, ProgramFolderFirstThenDataFolderWithDuplicatesMarked) {
    Touch(Program("Chimes/x.mp3"));
    Touch(Data("Chimes/x.mp3"));
    Touch(Data("Chimes/y.mp3"));
    ScanChimes();
    std::vector<ConfigEntry*> xs;
    for (int i = 0; i < chimes.EntryCount(); ++i) {
        if (chimes.EntryAt(i)->name == "x") {
            xs.push_back(chimes.EntryAt(i));
        } else {
            EXPECT_FALSE(chimes.EntryAt(i)->duplicate);
        }
    }
    ASSERT_EQ(chimes.EntryCount(), 3);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(chimes.EntryAt(0), xs[0]);
    EXPECT_EQ(xs[0]->path, Program("Chimes/x.mp3"));
    EXPECT_FALSE(xs[0]->duplicate);
    EXPECT_EQ(xs[1]->path, Data("Chimes/x.mp3"));
    EXPECT_TRUE(xs[1]->duplicate);
}

TEST_F(SoundFolderScanTest, PortableModeScansTheSharedFolderOnce) {
    Touch(Program("Chimes/x.mp3"));
    // Both roots are the same folder, so it is scanned once and listed once in folders().
    ScanSoundFolder(chimes, "Chimes", Program(""), Program(""));
    EXPECT_EQ(Names(chimes), std::vector<std::string>({"x"}));
    EXPECT_EQ(chimes.folders(), dir.file("program/Sounds/Chimes"));
}

TEST_F(SoundFolderScanTest, MissingOrEmptyFoldersGiveAnEmptyListAndAreNotCreated) {
    ScanChimes();
    EXPECT_EQ(chimes.EntryCount(), 0);
    // Scanning never creates the folder it looks for.
    EXPECT_FALSE(fs::exists(Program("Chimes")));
    fs::create_directories(Data("Chimes"));
    ScanChimes();
    EXPECT_EQ(chimes.EntryCount(), 0);
    // With both roots empty the folder list stays "" instead of becoming a bare "/Chimes".
    ScanSoundFolder(chimes, "Chimes", "", "");  // folders not known yet: nothing, not "/Chimes"
    EXPECT_EQ(chimes.folders(), "");
}

TEST_F(SoundFolderScanTest, EachRescanStartsAfresh) {
    Touch(Program("Chimes/x.mp3"));
    ScanChimes();
    // The change to enabled must not survive the rescan; the new list is built from the disk
    // alone.
    chimes.EntryAt(0)->enabled = false;
    fs::remove(Program("Chimes/x.mp3"));
    Touch(Program("Chimes/z.mp3"));
    ScanChimes();
    ASSERT_EQ(Names(chimes), std::vector<std::string>({"z"}));
    EXPECT_TRUE(chimes.EntryAt(0)->enabled);
}

// Files of a folder come before its subfolders, and each subfolder is finished before the next
// starts. That makes a/a1, a/b/b1 and a/b/c/c1 consecutive, wherever z/z1 falls.
TEST(KoConfigManagerTest, FolderFilesComeFirstThenSubfoldersDepthFirst) {
    TempDir dir;
    Touch(dir.file("root/top.mp3"));
    Touch(dir.file("root/a/a1.mp3"));
    Touch(dir.file("root/a/b/b1.mp3"));
    Touch(dir.file("root/a/b/c/c1.mp3"));
    Touch(dir.file("root/z/z1.mp3"));
    KoConfigEntryManager manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    const std::vector<std::string> names = Names(manager);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "top");
    const int a1 = IndexOf(names, "a/a1");
    EXPECT_EQ(IndexOf(names, "a/b/b1"), a1 + 1);
    EXPECT_EQ(IndexOf(names, "a/b/c/c1"), a1 + 2);
}

TEST(KoConfigManagerTest, AddFoldersIgnoresCaseSlashesAndATrailingSlash) {
    KoConfigEntryManager manager;
    manager.SetFolders("/snd/Chimes");
    // Items are compared without regard to letter case, with backslashes taken as slashes and
    // spaces and a trailing slash trimmed. The first three items therefore equal /snd/Chimes, and
    // the empty items add nothing.
    manager.AddFolders("/SND/chimes/|\\snd\\Chimes\\| /snd/Chimes |/snd/Messages||");
    EXPECT_EQ(manager.folders(), "/snd/Chimes|/snd/Messages");
    manager.SetFolders("/other/");
    EXPECT_EQ(manager.folders(), "/other");
}

TEST(KoConfigManagerTest, MakeEntryNameModes) {
    struct Case {
        const char* path;
        const char* root;
        int mode;
        const char* name;
    };
    // In mode 0 the name is the path after the root, cut at the first dot after it (so
    // rel1.2/bell.mp3 gives rel1). Mode 1 adds a trailing slash, and mode 2 keeps the root's last
    // folder. With an empty root the name starts after the last slash, and a path shorter than the
    // root keeps what follows its slash.
    const Case cases[] = {
        {"/s/Chimes/bell.mp3", "/s/Chimes", 0, "bell"},
        {"/s/Chimes/soft/bell.mp3", "/s/Chimes", 0, "soft/bell"},
        {"/s/Chimes/rel1.2/bell.mp3", "/s/Chimes", 0, "rel1"},
        {"/s/Chimes/soft/bell.mp3", "/s/Chimes", 1, "soft/bell/"},
        {"/s/Chimes/soft/bell.mp3", "/s/Chimes", 2, "Chimes/soft/bell"},
        {"/s/a.b/bell.mp3", "", 0, "bell"},
        {"bell.tar.mp3", "", 0, "bell"},
        {"/x", "/s/Chimes/long", 0, "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeEntryName(c.path, c.root, c.mode), c.name) << c.path << " mode " << c.mode;
    }
}

TEST(KoConfigManagerTest, FilterRequiredTextExcludedFoldersAndFileRoots) {
    TempDir dir;
    Touch(dir.file("root/bell-soft.mp3"));
    Touch(dir.file("root/bell-loud.mp3"));
    Touch(dir.file("root/gong-soft.mp3"));
    Touch(dir.file("root/skip/bell-soft.mp3"));
    KoConfigEntryManager manager;
    manager.SetSearchPattern("*.mp3", false, true);
    // The second item is a single file, which is listed as given, passes no filter and is named
    // "".
    manager.SetFolders(dir.file("root") + "|" + dir.file("root/gong-soft.mp3"));
    manager.SetExcludedFolderTexts("/skip");
    // Only bell files without loud remain, and the folder text /skip drops root/skip.
    manager.filter().includeTexts = {"bell"};
    manager.filter().excludeTexts = {"loud"};
    manager.Scan(true);
    // The second "folder" is a file: it is added as it is (named without a root prefix).
    EXPECT_EQ(Sorted(Names(manager)), Sorted({"bell-soft", ""}));

    manager.filter() = KoFileSearchFilter();
    // The filter is reset, but the excluded folder text still applies, so root/skip/bell-soft
    // stays out.
    manager.SetRequiredText("gong");
    manager.SetKeepFileTimes(false);
    manager.Scan(true);
    EXPECT_EQ(manager.EntryCount(), 2);  // the listed gong and the file root
    // With file times not kept, LastWritten stays 0.
    EXPECT_EQ(manager.EntryAt(0)->LastWritten(), 0);

    // The date test reads the times during the walk (the file root passes unfiltered).
    manager.SetRequiredText("");
    manager.filter().dateTestOn = true;
    // FileTime counts nanoseconds here, so this is one second after bell-soft was written. Every
    // listed file is too old, and only the file root remains.
    manager.filter().earliest = ReadFileTime(dir.file("root/bell-soft.mp3")) + 1000000000LL;
    manager.Scan(true);
    EXPECT_EQ(Names(manager), std::vector<std::string>({""}));
    manager.filter().earliest = ReadFileTime(dir.file("root/bell-soft.mp3")) - 1000000000LL;
    manager.Scan(true);
    // One second earlier, the three top-level files pass and the file root is added, giving 4.
    EXPECT_EQ(manager.EntryCount(), 4);
}

TEST(KoConfigManagerTest, DateTestOfTheFilter) {
    const FileTime day = 86400LL * 1000000000;
    KoFileSearchFilter filter;
    const DirListingRecord record{"bell.mp3", false, true, 10 * day};
    EXPECT_TRUE(Matches(filter, record));
    filter.dateTestOn = true;
    filter.earliest = 11 * day;
    EXPECT_FALSE(Matches(filter, record));
    // The earliest bound is inclusive: a time equal to it passes that test, and the latest bound
    // of 9 days alone rejects the record.
    filter.earliest = 10 * day;
    filter.latest = 9 * day;
    EXPECT_FALSE(Matches(filter, record));
    // A latest of 0 sets no upper limit.
    filter.latest = 0;
    EXPECT_TRUE(Matches(filter, record));
    filter.Clear();
    EXPECT_FALSE(filter.dateTestOn);
}

TEST(KoConfigManagerTest, CollectsFoldersWhenAsked) {
    TempDir dir;
    Touch(dir.file("root/alpha/x.mp3"));
    Touch(dir.file("root/alpha/beta/y.mp3"));
    KoConfigEntryManager manager;
    // With folders asked for, only folders are listed here (x.mp3 and y.mp3 are not). Name mode 1
    // gives each one a trailing slash.
    manager.SetSearchPattern("*", true, true);
    manager.SetNameMode(1);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    EXPECT_EQ(Names(manager), std::vector<std::string>({"alpha/", "alpha/beta/"}));
}

// A manager whose hooks a test can steer.
class SteeredManager : public KoConfigManager<> {
public:
    // Refuses every path holding "private", so root/private/secret.mp3 is never reached.
    bool ShouldDescendInto(const std::string& path) override {
        return path.find("private") == std::string::npos;
    }
    void OnAddItem(const std::string&) override {
        if (slowAdds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool slowAdds = false;
};

TEST(KoConfigManagerTest, OverridesSteerTheWalkAndATimeLimitCutsItShort) {
    TempDir dir;
    for (int i = 0; i < 20; ++i) {
        Touch(dir.file("root/f" + std::to_string(i) + ".mp3"));
    }
    Touch(dir.file("root/private/secret.mp3"));
    SteeredManager manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    EXPECT_EQ(manager.EntryCount(), 20);
    EXPECT_FALSE(manager.aborted());

    manager.slowAdds = true;
    // Each add sleeps 5 ms, so the walk of 20 files overruns the limit. It stops with aborted()
    // set and keeps the entries found so far, at least one but fewer than all 20.
    manager.SetTimeLimit(1);
    manager.Scan(true);
    EXPECT_TRUE(manager.aborted());
    EXPECT_GE(manager.EntryCount(), 1);
    EXPECT_LT(manager.EntryCount(), 20);
}

TEST(KoConfigManagerTest, SymbolicLinkCyclesEndAndOtherLinksAreFollowed) {
    TempDir dir;
    Touch(dir.file("root/top.mp3"));
    Touch(dir.file("root/a/inner.mp3"));
    Touch(dir.file("shared/linked.mp3"));
    // Two links lead back into the tree and must end rather than loop. The link to shared is
    // followed, and the dangling link is listed by its name.
    fs::create_directory_symlink(dir.file("root"), dir.file("root/a/back-to-root"));
    fs::create_directory_symlink(dir.file("root/a"), dir.file("root/a/self"));
    fs::create_directory_symlink(dir.file("shared"), dir.file("root/shared-link"));
    fs::create_symlink(dir.file("nowhere.mp3"), dir.file("root/dangling.mp3"));
    KoConfigEntryManager manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    EXPECT_EQ(Sorted(Names(manager)), Sorted({"top", "a/inner", "shared-link/linked", "dangling"}));
}

TEST(KoConfigManagerTest, UnreadableFoldersAreEmpty) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TempDir dir;
    Touch(dir.file("root/open/a.mp3"));
    Touch(dir.file("root/closed/b.mp3"));
    fs::permissions(dir.file("root/closed"), fs::perms::none);
    KoConfigEntryManager manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    // Permissions are restored before any check, so the temporary folder can be removed
    // afterwards.
    fs::permissions(dir.file("root/closed"), fs::perms::owner_all);
    EXPECT_EQ(Names(manager), std::vector<std::string>({"open/a"}));
}

// Runs the job on a thread with a small stack, so a walk that recursed per folder would crash.
void RunOnSmallStack(std::function<void()> job) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB is far too little for a recursion 2,000 folders deep.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* arg) -> void* {
                      (*static_cast<std::function<void()>*>(arg))();
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Takes down a chain of nested folders named "d" from the top, one level at a time, so no long
// path is ever resolved (removing it by path from the bottom takes seconds).
void RemoveDeepChain(const std::string& parent) {
    const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY);
    // Moves the grandchild up to the top, removes the now empty d and renames the grandchild to d.
    // Each loop takes one level off, and it ends when d has no d inside.
    while (renameat(fd, "d/d", fd, "next") == 0) {
        unlinkat(fd, "d", AT_REMOVEDIR);
        renameat(fd, "next", fd, "d");
    }
    const int last = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    // The last d holds the file, which must go before the folder can be removed.
    unlinkat(last, "deep.mp3", 0);
    close(last);
    unlinkat(fd, "d", AT_REMOVEDIR);
    close(fd);
}

TEST(KoConfigManagerTest, ADeepTreeScansWithoutRecursion) {
    TempDir dir;
    // 2,000 levels of "d/": the deepest path is about 4,000 characters long.
    const int levels = 2000;
    // The chain is built through folder handles so that no long path is ever passed to the system.
    int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        const int inner = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = inner;
    }
    close(openat(fd, "deep.mp3", O_CREAT | O_WRONLY, 0644));
    close(fd);
    KoConfigEntryManager manager;
    RunOnSmallStack([&] {
        manager.SetSearchPattern("*.mp3", false, true);
        manager.SetFolders(dir.file("d"));
        manager.Scan(true);
    });
    // Removed before the checks, so a failed ASSERT does not leave the chain behind.
    RemoveDeepChain(dir.path());
    ASSERT_EQ(manager.EntryCount(), 1);
    // The root is dir/d, so the name is 1,999 "d/" levels plus "deep", which is 1,999 × 2 + 4 =
    // 4,002 characters.
    EXPECT_EQ(manager.EntryAt(0)->name.size(), (levels - 1) * 2 + 4u);
}

TEST(KoConfigManagerTest, AFolderOfAHundredThousandFiles) {
    TempDir dir;
    fs::create_directory(dir.file("many"));
    const int fd = open(dir.file("many").c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 100000; ++i) {
        close(openat(fd, (std::to_string(i) + ".mp3").c_str(), O_CREAT | O_WRONLY, 0644));
    }
    close(fd);
    KoConfigEntryManager manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("many"));
    manager.Scan(true);
    EXPECT_EQ(manager.EntryCount(), 100000);
    for (int i = 0; i < manager.EntryCount(); ++i) {
        // All 100,000 names differ, so none may be taken for a duplicate.
        ASSERT_FALSE(manager.EntryAt(i)->duplicate);
    }
}

}  // namespace

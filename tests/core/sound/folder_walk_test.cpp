#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/util/stop_request.h"
#include "scan_helpers.h"

namespace {

namespace fs = std::filesystem;

TEST(SoundFolderWalkerTest, FolderFilesComeFirstThenSubfoldersDepthFirst) {
    TempDir dir;
    Touch(dir.file("root/top.mp3"));
    Touch(dir.file("root/a/a1.mp3"));
    Touch(dir.file("root/a/b/b1.mp3"));
    Touch(dir.file("root/a/b/c/c1.mp3"));
    Touch(dir.file("root/z/z1.mp3"));
    BasicSoundFolderWalker manager;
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

// Folder names on Linux are case-sensitive: only the spelling of slashes is evened out.
TEST(SoundFolderWalkerTest, AddFoldersIgnoresSlashesAndATrailingSlashButNotCase) {
    BasicSoundFolderWalker manager;
    manager.SetFolders("/snd/Chimes");
    manager.AddFolders("/snd/Chimes/|\\snd\\Chimes\\| /snd/Chimes |/SND/chimes/|/snd/Messages||");
    EXPECT_EQ(manager.folders(), "/snd/Chimes|/SND/chimes|/snd/Messages");
    manager.SetFolders("/other/");
    EXPECT_EQ(manager.folders(), "/other");
}

// Each folder is read in name order (letter case aside), whatever order the disk lists it in;
// hidden files and folders are no sounds.
TEST(SoundFolderWalkerTest, FoldersAreListedInNameOrderWithoutHiddenNames) {
    TempDir dir;
    // Created out of order, so the disk's own order is unlikely to be the name order.
    for (const char* name : {"root/m.mp3", "root/B.mp3", "root/a.mp3", "root/z.mp3", "root/b.mp3",
                             "root/C.mp3", "root/._a.mp3", "root/.hidden/x.mp3", "root/sub/y.mp3",
                             "root/Sub2/w.mp3", "root/sub/.z.mp3"}) {
        Touch(dir.file(name));
    }
    BasicSoundFolderWalker manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    EXPECT_EQ(Names(manager),
              std::vector<std::string>({"a", "B", "b", "C", "m", "z", "sub/y", "Sub2/w"}));
}

TEST(SoundFolderWalkerTest, MakeEntryNameModes) {
    struct Case {
        const char* path;
        const char* root;
        int mode;
        const char* name;
    };
    const Case cases[] = {
        {"/s/Chimes/bell.mp3", "/s/Chimes", 0, "bell"},
        {"/s/Chimes/soft/bell.mp3", "/s/Chimes", 0, "soft/bell"},
        // Only the final extension of the file name goes.
        {"/s/Chimes/rel1.2/bell.mp3", "/s/Chimes", 0, "rel1.2/bell"},
        {"/s/Chimes/bell.soft.mp3", "/s/Chimes", 0, "bell.soft"},
        {"/s/Chimes/bell", "/s/Chimes", 0, "bell"},
        {"/s/Chimes/soft/bell.mp3", "/s/Chimes", 1, "soft/bell/"},
        {"/s/Chimes/soft/bell.mp3", "/s/Chimes", 2, "Chimes/soft/bell"},
        {"/s/a.b/bell.mp3", "", 0, "bell"},
        {"bell.tar.mp3", "", 0, "bell.tar"},
        {"/x", "/s/Chimes/long", 0, "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeEntryName(c.path, c.root, c.mode), c.name) << c.path << " mode " << c.mode;
    }
}

TEST(SoundFolderWalkerTest, FilterRequiredTextExcludedFoldersAndFileRoots) {
    TempDir dir;
    Touch(dir.file("root/bell-soft.mp3"));
    Touch(dir.file("root/bell-loud.mp3"));
    Touch(dir.file("root/gong-soft.mp3"));
    Touch(dir.file("root/skip/bell-soft.mp3"));
    BasicSoundFolderWalker manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root") + "|" + dir.file("root/gong-soft.mp3"));
    manager.SetExcludedFolderTexts("/skip");
    manager.filter().includeTexts = {"bell"};
    manager.filter().excludeTexts = {"loud"};
    manager.Scan(true);
    // The second "folder" is a file: it is added as it is (named without a root prefix).
    EXPECT_EQ(Sorted(Names(manager)), Sorted({"bell-soft", ""}));

    manager.filter() = FileSearchFilter();
    manager.SetRequiredText("gong");
    manager.SetKeepFileTimes(false);
    manager.Scan(true);
    EXPECT_EQ(manager.EntryCount(), 2);  // the listed gong and the file root
    EXPECT_EQ(manager.EntryAt(0)->LastWritten(), 0);

    // The date test reads the times during the walk (the file root passes unfiltered).
    manager.SetRequiredText("");
    manager.filter().dateTestOn = true;
    manager.filter().earliest = ReadFileTime(dir.file("root/bell-soft.mp3")) + 1000000000LL;
    manager.Scan(true);
    EXPECT_EQ(Names(manager), std::vector<std::string>({""}));
    manager.filter().earliest = ReadFileTime(dir.file("root/bell-soft.mp3")) - 1000000000LL;
    manager.Scan(true);
    EXPECT_EQ(manager.EntryCount(), 4);
}

TEST(SoundFolderWalkerTest, DateTestOfTheFilter) {
    const FileTime day = 86400LL * 1000000000;
    FileSearchFilter filter;
    const DirListingRecord record{"bell.mp3", false, true, 10 * day};
    EXPECT_TRUE(Matches(filter, record));
    filter.dateTestOn = true;
    filter.earliest = 11 * day;
    EXPECT_FALSE(Matches(filter, record));
    filter.earliest = 10 * day;
    filter.latest = 9 * day;
    EXPECT_FALSE(Matches(filter, record));
    filter.latest = 0;
    EXPECT_TRUE(Matches(filter, record));
    filter.Clear();
    EXPECT_FALSE(filter.dateTestOn);
}

TEST(SoundFolderWalkerTest, CollectsFoldersWhenAsked) {
    TempDir dir;
    Touch(dir.file("root/alpha/x.mp3"));
    Touch(dir.file("root/alpha/beta/y.mp3"));
    BasicSoundFolderWalker manager;
    manager.SetSearchPattern("*", true, true);
    manager.SetNameMode(1);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    EXPECT_EQ(Names(manager), std::vector<std::string>({"alpha/", "alpha/beta/"}));
}

// A manager whose hooks a test can steer.
class SteeredManager : public SoundFolderWalkerOf<> {
public:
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

TEST(SoundFolderWalkerTest, OverridesSteerTheWalkAndATimeLimitCutsItShort) {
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
    manager.SetTimeLimit(1);
    manager.Scan(true);
    EXPECT_TRUE(manager.aborted());
    EXPECT_GE(manager.EntryCount(), 1);
    EXPECT_LT(manager.EntryCount(), 20);
}

TEST(SoundFolderWalkerTest, SymbolicLinkCyclesEndAndOtherLinksAreFollowed) {
    TempDir dir;
    Touch(dir.file("root/top.mp3"));
    Touch(dir.file("root/a/inner.mp3"));
    Touch(dir.file("shared/linked.mp3"));
    fs::create_directory_symlink(dir.file("root"), dir.file("root/a/back-to-root"));
    fs::create_directory_symlink(dir.file("root/a"), dir.file("root/a/self"));
    fs::create_directory_symlink(dir.file("shared"), dir.file("root/shared-link"));
    fs::create_symlink(dir.file("nowhere.mp3"), dir.file("root/dangling.mp3"));
    BasicSoundFolderWalker manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    EXPECT_EQ(Sorted(Names(manager)), Sorted({"top", "a/inner", "shared-link/linked", "dangling"}));
}

// Links among the sounds into the kernel's own file systems lead nowhere: the walk never lists
// other processes' files (/proc/<pid>/cwd/...), devices or kernel state as sounds.
TEST(SoundFolderWalkerTest, LinksToProcSysAndDevAreNotWalked) {
    TempDir dir;
    Touch(dir.file("root/top.mp3"));
    for (const char* target : {"/proc", "/sys", "/dev", "/proc/self"}) {
        std::string name = target;
        std::replace(name.begin(), name.end(), '/', '-');
        fs::create_directory_symlink(target, dir.file("root/link" + name));
    }
    BasicSoundFolderWalker manager;
    manager.SetSearchPattern("*", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    EXPECT_EQ(Names(manager), std::vector<std::string>{"top"});
}

// The walk is bounded however the links among the sounds point: each folder is entered once (by
// device and inode), no deeper than the depth limit, and no more names are read than the name
// limit; a limit reached is told once. The order and the names of what is found stay as ever.
TEST(SoundFolderWalkerTest, TheWalkIsBoundedWhereverLinksPoint) {
    TempDir dir;
    Touch(dir.file("root/a.mp3"));
    Touch(dir.file("root/b/c.mp3"));
    Touch(dir.file("root/b/1/2/3/4/deep.mp3"));
    Touch(dir.file("shared/s.mp3"));
    fs::create_directory_symlink(dir.file("shared"), dir.file("root/l1"));
    fs::create_directory_symlink(dir.file("shared"), dir.file("root/l2"));
    const struct {
        const char* what;
        bool linkToMachine;  // a link to "/" after the rest: only the limits end it
        int maxDepth;
        int64_t maxNames;
        std::vector<std::string> firstNames;
        const char* report;  // the start of the one line told; none when empty
    } cases[] = {
        {"depth",
         false,
         3,
         1000,
         {"a", "b/c", "l1/s"},
         "Sound folder search: folders more than 3 "},
        // 12 names: those of the tree, the second link not listed again, then one of "/".
        {"names",
         true,
         64,
         12,
         {"a", "b/c", "b/1/2/3/4/deep", "l1/s"},
         "Sound folder search: stopped "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linkToMachine) {
            fs::create_directory_symlink("/", dir.file("root/z-machine"));
        }
        std::vector<std::string> told;
        BasicSoundFolderWalker manager;
        manager.SetWalkLimits(c.maxDepth, c.maxNames);
        manager.SetLimitReport([&](const std::string& text) { told.push_back(text); });
        manager.SetSearchPattern("*.mp3", false, true);
        manager.SetFolders(dir.file("root"));
        manager.Scan(true);
        // The second link to the same folder is not walked again.
        EXPECT_EQ(Names(manager), c.firstNames);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind(c.report, 0), 0u) << told[0];
        EXPECT_NE(told[0].find(dir.file("root")), std::string::npos) << told[0];
    }
}

// A request to end the program stops a walk at once, wherever it is.
TEST(SoundFolderWalkerTest, ARequestToEndStopsTheWalk) {
    struct StoppingManager : BasicSoundFolderWalker {
        void OnEnterFolder(const std::string& path) override {
            if (path.ends_with("/b")) {
                RequestStop();
            }
        }
    };
    TempDir dir;
    Touch(dir.file("root/a/1.mp3"));
    Touch(dir.file("root/b/2.mp3"));
    Touch(dir.file("root/c/3.mp3"));
    StoppingManager manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root") + "|" + dir.file("root/c"));
    manager.Scan(true);
    ClearStopRequest();
    EXPECT_TRUE(manager.aborted());
    EXPECT_EQ(Names(manager), std::vector<std::string>{"a/1"});
}

TEST(SoundFolderWalkerTest, UnreadableFoldersAreEmpty) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TempDir dir;
    Touch(dir.file("root/open/a.mp3"));
    Touch(dir.file("root/closed/b.mp3"));
    fs::permissions(dir.file("root/closed"), fs::perms::none);
    BasicSoundFolderWalker manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("root"));
    manager.Scan(true);
    fs::permissions(dir.file("root/closed"), fs::perms::owner_all);
    EXPECT_EQ(Names(manager), std::vector<std::string>({"open/a"}));
}

// Runs the job on a thread with a small stack, so a walk that recursed per folder would crash.
void RunOnSmallStack(std::function<void()> job) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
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
    while (renameat(fd, "d/d", fd, "next") == 0) {
        unlinkat(fd, "d", AT_REMOVEDIR);
        renameat(fd, "next", fd, "d");
    }
    const int last = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    unlinkat(last, "deep.mp3", 0);
    close(last);
    unlinkat(fd, "d", AT_REMOVEDIR);
    close(fd);
}

TEST(SoundFolderWalkerTest, ADeepTreeScansWithoutRecursion) {
    TempDir dir;
    // 2,000 levels of "d/": the deepest path is about 4,000 characters long.
    const int levels = 2000;
    int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        const int inner = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = inner;
    }
    close(openat(fd, "deep.mp3", O_CREAT | O_WRONLY, 0644));
    close(fd);
    BasicSoundFolderWalker manager;
    manager.SetWalkLimits(levels, BasicSoundFolderWalker::kDefaultMaxNames);
    RunOnSmallStack([&] {
        manager.SetSearchPattern("*.mp3", false, true);
        manager.SetFolders(dir.file("d"));
        manager.Scan(true);
    });
    RemoveDeepChain(dir.path());
    ASSERT_EQ(manager.EntryCount(), 1);
    EXPECT_EQ(manager.EntryAt(0)->name.size(), (levels - 1) * 2 + 4u);
}

TEST(SoundFolderWalkerTest, AFolderOfAHundredThousandFiles) {
    TempDir dir;
    fs::create_directory(dir.file("many"));
    const int fd = open(dir.file("many").c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 100000; ++i) {
        close(openat(fd, (std::to_string(i) + ".mp3").c_str(), O_CREAT | O_WRONLY, 0644));
    }
    close(fd);
    BasicSoundFolderWalker manager;
    manager.SetSearchPattern("*.mp3", false, true);
    manager.SetFolders(dir.file("many"));
    manager.Scan(true);
    EXPECT_EQ(manager.EntryCount(), 100000);
    for (int i = 0; i < manager.EntryCount(); ++i) {
        ASSERT_FALSE(manager.EntryAt(i)->duplicate);
    }
}

}  // namespace

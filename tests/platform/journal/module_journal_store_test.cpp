// The SQLite journal loaded from its module in the program folder: it works as the journal
// itself, and a module that is missing or is not the journal's fails the open with the reason,
// never the program.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <regex>
#include <thread>

#include <sys/stat.h>

#include "platform/journal/deferred_journal_store.h"
#include "platform/journal/journal_module.h"
#include "platform/journal/module_journal_store.h"
#include "platform/journal/sqlite_journal_store.h"
#include "raw_db.h"
#include "support/journal_night_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

ModuleJournalStore StoreFrom(const std::string& folder) {
    return ModuleJournalStore([folder] { return folder; }, std::chrono::milliseconds(0));
}

// Whether the journal module is mapped into this process.
bool ModuleLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(kJournalModuleFile) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A journal of 400 nights, each with its report, and garbage over a page in the middle of the
// file; answers the file's bytes.
std::string MakeDamagedJournal(const std::string& path) {
    {
        SqliteJournalStore store;
        store.Open(path);
    }
    int64_t pageSize = 0;
    int64_t pages = 0;
    {
        RawDb db(path);
        db.Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
            " INSERT INTO nights (engaged_at, first_episode_minutes, subsequent_minutes,"
            " subsequent_episodes, randomization_percent, chime_repeats, chime_volume,"
            " message_volume, fade_in_ms, volume_cap)"
            " SELECT 1481578200 + i * 86400, 180, 60, 5, 50, 2, 80, 90, 3000, 100 FROM n");
        db.Exec(
            "INSERT INTO reports SELECT id, engaged_at + 32400, 0, 1, 2, 2,"
            " 'Walked along a shore; the chime came as a bell from a boat.' FROM nights");
        pageSize = db.Int("PRAGMA page_size");
        pages = db.Int("PRAGMA page_count");
    }
    EXPECT_GT(pages, 8);
    std::string bytes = ReadFile(path);
    bytes.replace(static_cast<size_t>(pageSize * (pages / 2)), static_cast<size_t>(pageSize),
                  static_cast<size_t>(pageSize), '\x17');
    WriteFile(path, bytes);
    EXPECT_NE(RawDb(path).Text("PRAGMA integrity_check"), "ok\n");
    return bytes;
}

// The files of `folder` whose names begin with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// Tasks posted from the night's writer thread, run on the test's thread as an event loop would.
class PostedTasks {
public:
    NightJournal::Post Post() {
        return [this](std::function<void()> task) {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }
    // Runs what is posted until `done` holds; false when it does not within a generous bound,
    // which only ends a failing test.
    bool RunUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            RunPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void RunPosted() {
        std::deque<std::function<void()>> tasks;
        {
            const std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (std::function<void()>& task : tasks) {
            task();
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

class DamagedJournalNightTest : public JournalNightTest {
protected:
    ~DamagedJournalNightTest() override { engine.reset(); }  // before the stores it writes to

    ModuleJournalStore windowsModule = StoreFrom(SOMNICUE_PROGRAM_DIR);
    DeferredJournalStore windows{windowsModule};
    ModuleJournalStore night{[] { return std::string(SOMNICUE_PROGRAM_DIR); },
                             std::chrono::milliseconds(250)};
    PostedTasks posted;
};

}  // namespace

TEST(ModuleJournalStore, TheModulesJournalWritesAndReads) {
    TempDir dir;
    ModuleJournalStore store = StoreFrom(SOMNICUE_PROGRAM_DIR);
    EXPECT_THROW(store.Nights(0, kAll), JournalError);  // not open yet

    store.Open(dir.file("Journal.sqlite"));
    NightRecord night;
    night.engagedAt = 1797118200;
    const int64_t id = store.AddNight(night);
    store.EndNight(id, night.engagedAt + 3600);
    const std::vector<JournalNight> nights = store.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0].night.disengagedAt, night.engagedAt + 3600);
}

// The waiting program holds none of SQLite: the module goes after each call, and an error of the
// module's journal is still told whole once it has gone.
TEST(ModuleJournalStore, TheModuleIsUnloadedAfterEachCallAndItsErrorsOutliveIt) {
    TempDir dir;
    ModuleJournalStore store = StoreFrom(SOMNICUE_PROGRAM_DIR);
    store.Open(dir.file("Journal.sqlite"));
    EXPECT_FALSE(ModuleLoaded());
    NightRecord night;
    night.engagedAt = 1797118200;
    const int64_t id = store.AddNight(night);
    EXPECT_FALSE(ModuleLoaded());
    try {
        store.EndNight(id + 1, night.engagedAt + 60);
        ADD_FAILURE() << "ended a night that is not in the journal";
    } catch (const JournalError& error) {
        EXPECT_STREQ(error.what(), "no such night");
    }
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(store.Nights(0, kAll).size(), 1u);
}

TEST(ModuleJournalStore, AModuleThatCannotBeLoadedFailsTheOpenWithTheReason) {
    TempDir dir;
    TempDir programFolder;
    const std::string module = programFolder.file(kJournalModuleFile);
    struct Case {
        const char* what;
        const char* expected;  // in the error's text
    };
    // A FIFO would block the loader for good (and every thread that starts after it): it is
    // refused before loading, as a folder is.
    for (const Case& c :
         {Case{"missing", "cannot open shared object file"},
          Case{"not a library", "file too short"},
          Case{"another library", "is not Somnicue's journal module"},
          Case{"a FIFO", "is not a regular file"}, Case{"a folder", "is not a regular file"}}) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        if (what == "a FIFO") {
            ASSERT_EQ(mkfifo(module.c_str(), 0600), 0);
        } else if (what == "a folder") {
            std::filesystem::create_directory(module);
        } else if (what == "not a library") {
            WriteFile(module, "");
        } else if (what == "another library") {
            std::filesystem::copy_file(SOMNICUE_PROGRAM_DIR "/libsomnicue_download.so", module,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        ModuleJournalStore store = StoreFrom(programFolder.path());
        try {
            store.Open(dir.file("Journal.sqlite"));
            ADD_FAILURE() << "opened";
        } catch (const JournalError& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
                << error.what();
        }
        EXPECT_THROW(store.AddTraining(TrainingRecord{}), JournalError);
        EXPECT_FALSE(std::filesystem::exists(dir.file("Journal.sqlite")));
        std::filesystem::remove(module);
    }
}

// A damaged journal is found at the first open of the run, whichever of the program's two
// connections (the windows' and the night's) opens first, or both at once. It is moved aside once,
// byte for byte, each connection says so once, naming the kept file, and both then share a new
// journal.
TEST(ModuleJournalStore, ADamagedJournalIsKeptAsideToldAndANewOneStarted) {
    TempDir dir;
    const std::string path = dir.file("Journal.sqlite");
    const std::string damaged = MakeDamagedJournal(path);
    ModuleJournalStore windows = StoreFrom(SOMNICUE_PROGRAM_DIR);
    ModuleJournalStore night([] { return std::string(SOMNICUE_PROGRAM_DIR); },
                             std::chrono::milliseconds(250));
    std::string toldWindows;
    std::string toldNight;
    auto openAndKeepWhatIsTold = [&path](ModuleJournalStore& store, std::string& told) {
        try {
            store.Open(path);
        } catch (const JournalError& error) {
            told = error.what();
        }
    };
    std::thread nightThread([&] { openAndKeepWhatIsTold(night, toldNight); });
    openAndKeepWhatIsTold(windows, toldWindows);
    nightThread.join();

    const std::vector<std::string> kept = FilesStartingWith(dir.path(), "Journal.sqlite.damaged");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(kept[0], std::regex(R"(Journal\.sqlite\.damaged-\d{4}-\d\d-\d\d)")))
        << kept[0];
    EXPECT_EQ(ReadFile(dir.file(kept[0])), damaged);
    EXPECT_NE(toldWindows.find("damaged"), std::string::npos) << toldWindows;
    EXPECT_NE(toldWindows.find(dir.file(kept[0])), std::string::npos) << toldWindows;
    EXPECT_EQ(toldNight, toldWindows);

    // Told once: the next opens work, on one new journal.
    night.Open(path);
    windows.Open(path);
    NightRecord record;
    record.engagedAt = 1797118200;
    night.AddNight(record);
    EXPECT_EQ(windows.Nights(0, kAll).size(), 1u);
    EXPECT_EQ(RawDb(path).Text("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(FilesStartingWith(dir.path(), "Journal.sqlite.damaged").size(), 1u);
}

// A journal damaged again keeps the file kept earlier that day: the new one is kept beside it.
TEST(ModuleJournalStore, AnEarlierKeptJournalIsNeverOverwritten) {
    TempDir dir;
    const std::string path = dir.file("Journal.sqlite");
    char today[16] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::strftime(today, sizeof today, "%Y-%m-%d", localtime_r(&now, &local));
    const std::string earlier = path + ".damaged-" + today;
    WriteFile(earlier, "kept the first time");
    const std::string damaged = MakeDamagedJournal(path);

    ModuleJournalStore store = StoreFrom(SOMNICUE_PROGRAM_DIR);
    EXPECT_THROW(store.Open(path), JournalError);
    EXPECT_EQ(ReadFile(earlier), "kept the first time");
    std::vector<std::string> kept = FilesStartingWith(dir.path(), "Journal.sqlite.damaged");
    ASSERT_EQ(kept.size(), 2u);
    std::erase(kept, earlier.substr(dir.path().size()));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(dir.file(kept[0])), damaged);
}

// As in the program: the windows' connection meets the damaged journal first (the report check at
// the engage, which lets a failure pass quietly), and the night's errors still say so, once, with
// the kept file's name. The night goes on, and all of it is in the new journal.
TEST_F(DamagedJournalNightTest, TheNightTellsItOnceAndIsKeptInTheNewJournal) {
    const std::string damaged = MakeDamagedJournal(journalPath);
    Start(&windows, 1, &night, posted.Post());
    EXPECT_THROW(engine->Journal().Nights(0, kAll), JournalError);
    engine->Engage(true);
    PlayEpisode();
    PlayEpisode();  // the last: the night ends
    EXPECT_TRUE(posted.RunUntil([&] { return view.Count("The journal cannot") > 0; }));
    engine.reset();  // waits for the night's writer
    posted.RunPosted();

    const std::vector<std::string> kept = FilesStartingWith(config, "Journal.sqlite.damaged");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(config + kept[0]), damaged);
    EXPECT_EQ(view.Count("The journal cannot"), 1);
    EXPECT_EQ(
        view.Count("The journal cannot be opened (the file is damaged: it is kept as " + config +
                   kept[0] + ", and a new journal is started): tonight's cues play all the same."),
        1);
    const std::vector<JournalNight> nights = windows.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0].episodes.size(), 2u);
}

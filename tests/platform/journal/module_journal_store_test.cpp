// The SQLite journal loaded from its module in the program folder: it works as the journal
// itself, and a module that is missing or is not the journal's fails the open with the reason,
// never the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>

#include "platform/journal/journal_module.h"
#include "platform/journal/module_journal_store.h"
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

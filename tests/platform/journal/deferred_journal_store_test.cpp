// The journal opened at its first use: nothing is touched at Open(), the first read or write
// opens the file, and a journal that cannot be opened fails each call until it can.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/journal/deferred_journal_store.h"
#include "platform/journal/sqlite_journal_store.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

}  // namespace

TEST(DeferredJournalStore, TheFileIsOpenedAtTheFirstReadOrWrite) {
    TempDir dir;
    const std::string path = dir.file("Journal.sqlite");
    SqliteJournalStore sqlite;
    DeferredJournalStore store(sqlite);
    EXPECT_THROW(store.Nights(0, kAll), JournalError);  // no path yet

    store.Open(path);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(store.IsOpen());

    NightRecord night;
    night.engagedAt = 1797118200;
    const int64_t id = store.AddNight(night);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(store.IsOpen());
    store.EndNight(id, night.engagedAt + 3600);
    const std::vector<JournalNight> nights = store.Nights(0, kAll);
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0].night.disengagedAt, night.engagedAt + 3600);
}

TEST(DeferredJournalStore, AJournalThatCannotBeOpenedFailsEachCallUntilItCan) {
    TempDir dir;
    // A folder where the file should be: SQLite cannot open it.
    const std::string path = dir.file("Journal.sqlite");
    std::filesystem::create_directory(path);
    SqliteJournalStore sqlite;
    DeferredJournalStore store(sqlite);
    store.Open(path);
    EXPECT_THROW(store.Nights(0, kAll), JournalError);
    EXPECT_THROW(store.AddTraining(TrainingRecord{}), JournalError);
    EXPECT_FALSE(store.IsOpen());

    std::filesystem::remove(path);
    EXPECT_TRUE(store.Nights(0, kAll).empty());
    EXPECT_TRUE(store.IsOpen());
}
